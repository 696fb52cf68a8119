import { brotliCompressSync, constants } from 'node:zlib'
import type { Plugin } from 'vite'

export interface ChunkSize {
  fileName: string
  bytes: number
  brotliBytes: number
}

const KIB = 1024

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

/** Prints the Brotli size of every chunk of a production build. */
export function brotliSizeReport(): Plugin {
  return {
    name: 'halvex-brotli-size-report',
    apply: 'build',
    generateBundle(_options, bundle) {
      const files = Object.values(bundle).map((output) => ({
        fileName: output.fileName,
        source: output.type === 'chunk' ? output.code : output.source,
      }))
      console.log(`Chunk sizes:\n${formatChunkSizes(brotliSizes(files))}`)
    },
  }
}
