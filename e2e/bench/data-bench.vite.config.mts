// Bundles the data benchmark's modules into one script for a Chromium page, with the e2e
// deployment's service settings baked in.
import { fileURLToPath } from 'node:url'
import { resolve } from 'node:path'
import { loadDeploySettings } from '../../web/build/deploy-profile.ts'

const repoRoot = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..')
const webModules = resolve(repoRoot, 'web', 'node_modules')

export default {
  root: resolve(repoRoot, 'web'),
  publicDir: false,
  logLevel: 'warn',
  define: {
    __DEPLOY_SETTINGS__: JSON.stringify(loadDeploySettings('e2e', repoRoot)),
    __BUILD_TIME__: JSON.stringify(new Date().toISOString()),
    'process.env.NODE_ENV': JSON.stringify('production'),
  },
  resolve: { alias: { papaparse: resolve(webModules, 'papaparse', 'papaparse.js') } },
  build: {
    outDir: process.env.HALVEX_BENCH_OUT ?? resolve(repoRoot, 'build', 'data-bench'),
    emptyOutDir: true,
    minify: true,
    lib: { entry: resolve(repoRoot, 'e2e', 'bench', 'data-bench-entry.ts'), formats: ['iife'], name: 'HalvexDataBenchBundle', fileName: () => 'data-bench.js' },
  },
}
