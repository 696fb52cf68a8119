import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { loadDeploySettings, parseDeploySettings } from './deploy-profile'

const VALID = [
  '# comment',
  'API_URL=https://api.example.com/api',
  'APPWRITE_ENDPOINT=https://aw.example.com/v1',
  'APPWRITE_PROJECT_ID=0123456789abcdef0123',
  'DATABASE_ID=abcdef0123456789abcd',
  'PORTAL_URL=https://portal.example.com',
  'RECAPTCHA_SITE_KEY=key',
  'RECAPTCHA_SCRIPT_URL=https://verify.example.com/api.js',
].join('\n')

describe('deployment profile', () => {
  it('reads every setting of a valid profile', () => {
    const s = parseDeploySettings(VALID, 'p.env')
    expect(s.API_URL).toBe('https://api.example.com/api')
    expect(s.DATABASE_ID).toBe('abcdef0123456789abcd')
    expect(s.ANSWER_READY_NOTICE_SECONDS).toBe(10)
    expect(parseDeploySettings(`${VALID}\nANSWER_READY_NOTICE_SECONDS=0`, 'p.env').ANSWER_READY_NOTICE_SECONDS).toBe(0)
  })

  it.each([
    ['missing key', VALID.replace(/^DATABASE_ID=.*$/m, ''), /p\.env: missing setting DATABASE_ID/],
    ['API_URL without /api', VALID.replace('/api\n', '/x\n'), /p\.env: setting API_URL must be/],
    ['endpoint without /v1', VALID.replace('/v1', '/v2'), /setting APPWRITE_ENDPOINT must be/],
    ['upper-case project id', VALID.replace('0123456789abcdef0123', '0123456789ABCDEF0123'), /APPWRITE_PROJECT_ID/],
    ['line without =', `${VALID}\nOOPS`, /p\.env:9: expected KEY=value/],
    ['a fractional notice delay', `${VALID}\nANSWER_READY_NOTICE_SECONDS=1.5`, /ANSWER_READY_NOTICE_SECONDS must be whole seconds/],
    ['a notice delay over an hour', `${VALID}\nANSWER_READY_NOTICE_SECONDS=3601`, /ANSWER_READY_NOTICE_SECONDS must be/],
  ])('rejects a profile with %s, naming file and key', (_name, text, message) => {
    expect(() => parseDeploySettings(text, 'p.env')).toThrow(message)
  })

  it('names the file of a missing profile', () => {
    const root = mkdtempSync(join(tmpdir(), 'profile-'))
    mkdirSync(join(root, 'deploy'))
    writeFileSync(join(root, 'deploy', 'ok.env'), VALID)
    expect(loadDeploySettings('ok', root).PORTAL_URL).toBe('https://portal.example.com')
    expect(() => loadDeploySettings('absent', root)).toThrow(/absent\.env: deployment profile not found/)
  })

  it.each(['local', 'e2e', 'production'])('the committed %s profile is valid', (profile) => {
    expect(() => loadDeploySettings(profile, join(__dirname, '..', '..'))).not.toThrow()
  })
})
