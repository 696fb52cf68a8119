/// <reference types="vitest/config" />
import { fileURLToPath } from 'node:url'
import { resolve } from 'node:path'
import { defineConfig } from 'vite'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'
import { brotliSizeReport } from './build/brotli-sizes.ts'
import { loadDeploySettings } from './build/deploy-profile.ts'

const repoRoot = resolve(fileURLToPath(new URL('.', import.meta.url)), '..')
const profile = process.env.HALVEX_PROFILE ?? 'local'
const settings = loadDeploySettings(profile, repoRoot)
// The end-to-end suite builds its own copy for a separate profile without touching dist/.
const outDir = process.env.HALVEX_OUT_DIR ?? resolve(repoRoot, 'dist')

export default defineConfig({
  plugins: [react(), tailwindcss(), brotliSizeReport()],
  define: {
    __DEPLOY_SETTINGS__: JSON.stringify(settings),
    __BUILD_TIME__: JSON.stringify(new Date().toISOString()),
  },
  // Module workers, so that the file reader loads the workbook reader only for spreadsheets.
  worker: { format: 'es' },
  build: {
    outDir,
    emptyOutDir: true,
    chunkSizeWarningLimit: 1024,
  },
  preview: { host: '127.0.0.1', port: 4173, strictPort: true },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test-setup.ts'],
    include: ['src/**/*.test.{ts,tsx}', 'build/**/*.test.ts'],
    // Each test waits for conditions; the longer limit only matters on a loaded machine.
    testTimeout: 20000,
  },
})
