import { Info, OctagonAlert, TriangleAlert, type LucideIcon } from 'lucide-react'

export interface SeverityStyle {
  label: string
  icon: LucideIcon
  /** Classes of the insight card. */
  card: string
  /** Classes of the severity badge. */
  badge: string
}

export const SEVERITY_STYLES: Readonly<Record<'high' | 'medium' | 'low', SeverityStyle>> = {
  high: {
    label: 'High',
    icon: OctagonAlert,
    card: 'border-red-200 bg-red-50/60',
    badge: 'bg-red-100 text-red-700',
  },
  medium: {
    label: 'Medium',
    icon: TriangleAlert,
    card: 'border-amber-200 bg-amber-50/60',
    badge: 'bg-amber-100 text-amber-800',
  },
  low: {
    label: 'Low',
    icon: Info,
    card: 'border-border bg-background',
    badge: 'bg-muted text-muted-foreground',
  },
}

/** The style of a severity; a missing or unrecognised one looks like "low". */
export function severityStyle(severity: string | undefined): SeverityStyle {
  return severity === 'high' || severity === 'medium' ? SEVERITY_STYLES[severity] : SEVERITY_STYLES.low
}
