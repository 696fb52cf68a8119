/**
 * A figure as context texts show it: "—" when absent or not finite; from 1,000 up (in absolute
 * value) with the user's locale grouping and at most two decimals; below that rounded to the
 * nearest hundredth, halves upward, without grouping or trailing zeros.
 */
export function formatContextNumber(value: number | undefined, locale?: string): string {
  if (value === undefined || !Number.isFinite(value)) return '—'
  if (Math.abs(value) >= 1000) return value.toLocaleString(locale, { maximumFractionDigits: 2 })
  // Too small to reach a hundredth (its text would be in exponent form, such as 1e-7).
  if (Math.abs(value) < 0.005) return '0'
  // Shifting by the exponent avoids binary rounding errors such as 1.005 * 100 = 100.49999.
  const rounded = Math.round(Number(`${value}e2`)) / 100
  return String(Object.is(rounded, -0) ? 0 : rounded)
}
