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
/** The port the e2e build's service URLs name; the test service must listen there. */
export const E2E_PORT = Number(new URL(/^API_URL=(.*)$/m.exec(readFileSync(e2eProfile, 'utf8'))[1]).port)

/** Packages come from the Web UI's committed lock file; e2e has none of its own. */
export const requireFromWeb = createRequire(resolve(repoRoot, 'web', 'package.json'))
