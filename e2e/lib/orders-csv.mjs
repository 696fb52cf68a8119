/**
 * A generated orders export: `rows` rows of id, region, amount (whole numbers), order_date and the
 * `version` mark, with the total of its amounts, so that a test knows the answer before it asks.
 */
export function ordersCsv(rows, version = 'A') {
  const regions = ['North', 'South', 'East', 'West']
  const lines = ['id,region,amount,order_date,version']
  let total = 0
  for (let index = 0; index < rows; index++) {
    const amount = ((index * 37) % 1000) + 1
    total += amount
    const month = String((index % 12) + 1).padStart(2, '0')
    const day = String((index % 28) + 1).padStart(2, '0')
    lines.push(`${index + 1},${regions[index % regions.length]},${amount},2025-${month}-${day},${version}`)
  }
  return { text: `${lines.join('\n')}\n`, total }
}
