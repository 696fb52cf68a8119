import { brotliCompressSync, constants } from 'node:zlib'
import type { Plugin } from 'vite'

export interface ChunkSize {
  fileName: string
  bytes: number
  brotliBytes: number
}

const KIB = 1024

/** The main script's Brotli budget: the first screen loads it before anything else. */
export const MAIN_SCRIPT_BUDGET_BYTES = 120 * KIB

/** The Brotli size (quality 11, as the desktop host packs its assets) of every script and style sheet. */
export function brotliSizes(files: ReadonlyArray<{ fileName: string; source: string | Uint8Array }>): ChunkSize[] {
  return files
    .filter(({ fileName }) => /\.(js|css)$/.test(fileName))
    .map(({ fileName, source }) => {
      const bytes = typeof source === 'string' ? Buffer.from(source) : source
      const compressed = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } })
      return { fileName, bytes: bytes.length, brotliBytes: compressed.length }
    })
    .sort((a, b) => b.brotliBytes - a.brotliBytes)
}

/** One line per file, largest first: "<Brotli KiB> KiB brotli  <raw KiB> KiB  <file>". */
export function formatChunkSizes(sizes: readonly ChunkSize[]): string {
  const kib = (bytes: number) => (bytes / KIB).toFixed(1).padStart(7)
  return sizes.map(({ fileName, bytes, brotliBytes }) => `${kib(brotliBytes)} KiB brotli ${kib(bytes)} KiB  ${fileName}`).join('\n')
}

/** The entry scripts whose Brotli size is over the main script's budget, as messages. */
export function overBudget(sizes: readonly ChunkSize[], entries: ReadonlySet<string>): string[] {
  return sizes
    .filter(({ fileName, brotliBytes }) => entries.has(fileName) && brotliBytes > MAIN_SCRIPT_BUDGET_BYTES)
    .map(({ fileName, brotliBytes }) => `${fileName} is ${brotliBytes} bytes after Brotli, over its budget of ${MAIN_SCRIPT_BUDGET_BYTES}: load more of it lazily`)
}

/** Prints the Brotli size of every chunk of a production build, and fails the build when the main script is over its budget. */
export function brotliSizeReport(): Plugin {
  return {
    name: 'halvex-brotli-size-report',
    apply: 'build',
    generateBundle(_options, bundle) {
      const files = Object.values(bundle).map((output) => ({
        fileName: output.fileName,
        source: output.type === 'chunk' ? output.code : output.source,
      }))
      const sizes = brotliSizes(files)
      console.log(`Chunk sizes:\n${formatChunkSizes(sizes)}`)
      const entries = new Set(Object.values(bundle).flatMap((output) => (output.type === 'chunk' && output.isEntry ? [output.fileName] : [])))
      const over = overBudget(sizes, entries)
      if (over.length > 0) this.error(over.join('\n'))
    },
  }
}
