import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { fileURLToPath } from 'node:url'
import { resolve } from 'node:path'

export const repoRoot = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..')
export const buildDir = process.env.BUILD_DIR ?? resolve(repoRoot, 'build')
export const serviceBinary = resolve(buildDir, 'service', 'halvex-service')
/** The Web UI built for the e2e deployment profile (deploy/e2e.env). */
export const e2eDist = resolve(buildDir, 'e2e-dist')
export const e2eProfile = resolve(repoRoot, 'deploy', 'e2e.env')
/** A value of the e2e deployment profile (empty when absent). */
export function profileValue(name) {
  const line = readFileSync(e2eProfile, 'utf8')
    .split('\n')
    .find((entry) => entry.startsWith(`${name}=`))
  return line?.slice(name.length + 1).trim() ?? ''
}

/** The port the e2e build's service URLs name; the test service must listen there. */
export const E2E_PORT = Number(new URL(profileValue('API_URL')).port)

/** Packages come from the Web UI's committed lock file; e2e has none of its own. */
export const requireFromWeb = createRequire(resolve(repoRoot, 'web', 'package.json'))
