export const INPUT = 'w-full rounded-md border border-input bg-background px-3 py-2 text-sm disabled:cursor-not-allowed disabled:opacity-50'
export const LABEL = 'block text-sm font-medium'
export const HINT = 'text-xs text-muted-foreground'
