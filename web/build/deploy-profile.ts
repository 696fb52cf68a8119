import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'

/** Service settings of one deployment, baked into the Web UI at build time. */
export interface DeploySettings {
  API_URL: string
  APPWRITE_ENDPOINT: string
  APPWRITE_PROJECT_ID: string
  DATABASE_ID: string
  PORTAL_URL: string
  RECAPTCHA_SITE_KEY: string
  RECAPTCHA_SCRIPT_URL: string
  /** An answer that took longer than this many seconds raises "Answer ready" when the window is not focused. */
  ANSWER_READY_NOTICE_SECONDS: number
}

/** Answers take longer than this before "Answer ready" is worth a notification, unless a profile says otherwise. */
export const DEFAULT_ANSWER_READY_NOTICE_SECONDS = 10

type TextSetting = Exclude<keyof DeploySettings, 'ANSWER_READY_NOTICE_SECONDS'>

const APPWRITE_ID = /^[0-9a-f]{20}$/

function isHttpUrl(value: string, pathSuffix?: string): boolean {
  try {
    const url = new URL(value)
    if (url.protocol !== 'https:' && url.protocol !== 'http:') return false
    return pathSuffix === undefined || url.pathname.replace(/\/$/, '').endsWith(pathSuffix)
  } catch {
    return false
  }
}

const RULES: Record<TextSetting, { check: (v: string) => boolean; expect: string }> = {
  API_URL: { check: (v) => isHttpUrl(v, '/api'), expect: 'an http(s) URL whose path ends in /api' },
  APPWRITE_ENDPOINT: { check: (v) => isHttpUrl(v, '/v1'), expect: 'an http(s) URL whose path ends in /v1' },
  APPWRITE_PROJECT_ID: { check: (v) => APPWRITE_ID.test(v), expect: '20 lower-case hexadecimal characters' },
  DATABASE_ID: { check: (v) => APPWRITE_ID.test(v), expect: '20 lower-case hexadecimal characters' },
  PORTAL_URL: { check: (v) => isHttpUrl(v), expect: 'an http(s) URL' },
  RECAPTCHA_SITE_KEY: { check: (v) => v.length > 0, expect: 'a non-empty text' },
  RECAPTCHA_SCRIPT_URL: { check: (v) => isHttpUrl(v), expect: 'an http(s) URL' },
}

/** The optional notice delay: whole seconds, 0 to 3600; the default when the profile does not set it. */
function answerReadyNoticeSeconds(value: string | undefined, fileName: string): number {
  if (value === undefined) return DEFAULT_ANSWER_READY_NOTICE_SECONDS
  const seconds = /^\d{1,4}$/.test(value) ? Number(value) : NaN
  if (!(seconds <= 3600)) {
    throw new Error(`${fileName}: setting ANSWER_READY_NOTICE_SECONDS must be whole seconds from 0 to 3600, found "${value}"`)
  }
  return seconds
}

/** Parses `KEY=value` lines; blank lines and lines starting with # are ignored. */
export function parseDeploySettings(text: string, fileName: string): DeploySettings {
  const values = new Map<string, string>()
  text.split(/\r?\n/).forEach((raw, index) => {
    const line = raw.trim()
    if (line === '' || line.startsWith('#')) return
    const eq = line.indexOf('=')
    if (eq <= 0) throw new Error(`${fileName}:${index + 1}: expected KEY=value, found "${line}"`)
    values.set(line.slice(0, eq).trim(), line.slice(eq + 1).trim())
  })
  const settings = { ANSWER_READY_NOTICE_SECONDS: answerReadyNoticeSeconds(values.get('ANSWER_READY_NOTICE_SECONDS'), fileName) } as DeploySettings
  for (const [key, rule] of Object.entries(RULES) as [TextSetting, (typeof RULES)[TextSetting]][]) {
    const value = values.get(key)
    if (value === undefined) throw new Error(`${fileName}: missing setting ${key}`)
    if (!rule.check(value)) throw new Error(`${fileName}: setting ${key} must be ${rule.expect}, found "${value}"`)
    settings[key] = value
  }
  return settings
}

/** Reads deploy/<profile>.env from the repository root. */
export function loadDeploySettings(profile: string, repoRoot: string): DeploySettings {
  if (!/^[a-z0-9_-]+$/i.test(profile)) throw new Error(`invalid deployment profile name "${profile}"`)
  const fileName = resolve(repoRoot, 'deploy', `${profile}.env`)
  let text: string
  try {
    text = readFileSync(fileName, 'utf8')
  } catch {
    throw new Error(`${fileName}: deployment profile not found`)
  }
  return parseDeploySettings(text, fileName)
}
