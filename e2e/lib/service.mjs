import { execFileSync, spawn } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { E2E_PORT, e2eDist, e2eProfile, serviceBinary } from './paths.mjs'

/** Creates the demo workspace in the data folder and returns its sign-in, as the service prints it. */
function seedDemo(dataDir) {
  const printed = execFileSync(serviceBinary, ['--seed-demo', '--data', dataDir, '--deploy', e2eProfile], { encoding: 'utf8' })
  const email = /e-mail:\s+(\S+)/.exec(printed)?.[1]
  const password = /password:\s+(\S+)/.exec(printed)?.[1]
  if (!email || !password) throw new Error(`unexpected --seed-demo output:\n${printed}`)
  return { email, password }
}

/**
 * Starts a real halvex-service with a fresh data folder and waits until it answers. With
 * `seedDemo`, the demo workspace exists first and its sign-in is returned as `demo`. With
 * `openSignUps`, the account API creates plain accounts (POST /v1/account) as well; `env` adds
 * environment settings (such as a loopback Telegram bot API) to the service's own.
 */
export async function startService({ seedDemo: withDemo = false, openSignUps = false, env = {} } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'halvex-e2e-'))
  const demo = withDemo ? seedDemo(dataDir) : undefined
  const args = ['--port', String(E2E_PORT), '--data', dataDir, '--static', e2eDist, '--deploy', e2eProfile]
  if (openSignUps) args.push('--open-sign-ups')
  const child = spawn(serviceBinary, args, { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } })
  let output = ''
  child.stdout.on('data', (d) => (output += d))
  child.stderr.on('data', (d) => (output += d))
  const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)))
  const url = `http://127.0.0.1:${E2E_PORT}`

  const deadline = Date.now() + 15_000
  for (;;) {
    const early = await Promise.race([exited, new Promise((r) => setTimeout(() => r(undefined), 50))])
    if (early !== undefined) throw new Error(`halvex-service exited with ${early}:\n${output}`)
    try {
      await fetch(`${url}/index.html`)
      break
    } catch {
      if (Date.now() > deadline) throw new Error(`halvex-service did not answer on ${url}:\n${output}`)
    }
  }

  return {
    url,
    dataDir,
    pid: child.pid,
    demo,
    log: () => output,
    async stop() {
      child.kill('SIGTERM')
      await exited
      rmSync(dataDir, { recursive: true, force: true })
    },
  }
}
