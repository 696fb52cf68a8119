import { describe, expect, it } from 'vitest'
import { profileFile } from './dataset-profile'
import { profileFileStreaming, readFileRowBatches } from './file-rows'
import { parseTabularFile } from './tabular-file'

/** A CSV of more than 4 MiB (many read slices), with two-byte characters and quoted line breaks across slice edges. */
function largeCsv(): File {
  const lines = ['name;city;amount;note']
  for (let index = 0; lines.length < 70_000; index += 1) lines.push(`"Zoë ${index}\nnext";Köln ${index % 13};${(index * 3) % 1000}.5;${'ü'.repeat(index % 40)}`)
  return new File([`\uFEFF${lines.join('\r\n')}\r\n`], 'big.csv', { type: 'text/csv' })
}

describe('reading a file in slices', () => {
  it('profiles and reads the same rows as reading the file whole', async () => {
    const file = largeCsv()
    expect(file.size).toBeGreaterThan(4 * 1024 * 1024)
    const streamed = await profileFileStreaming(file)
    expect(streamed).toEqual(await profileFile(file))
    expect(streamed.headers).toEqual(['name', 'city', 'amount', 'note'])

    const whole = await parseTabularFile(file)
    const batches: string[][][] = []
    const total = await readFileRowBatches(file, 4, 5000, async (rows) => {
      batches.push(rows)
    })
    expect(total).toBe(69_999)
    expect(batches.map((batch) => batch.length)).toEqual([...Array.from({ length: 13 }, () => 5000), 4999])
    const rows = batches.flat()
    expect(rows[68_000]).toEqual(Object.values(whole.rows[68_000]))
    expect(rows.every((row, index) => row[0] === whole.rows[index].name)).toBe(true)
  })

  it('stops reading at a quote never closed, naming the row, once the row passes 1 MiB', async () => {
    const file = new File([`a,b\n1,2\n"open,${'x,y\n'.repeat(400_000)}`], 'open-quote.csv')
    await expect(profileFileStreaming(file)).rejects.toThrow('Row 3 is longer than 1 MiB of text: the file may have a quote that is never closed.')
    await expect(readFileRowBatches(file, 2, 10, async () => undefined)).rejects.toThrow('Row 3 is longer than 1 MiB')
  })

  it('fills short rows and drops extra cells to the header width', async () => {
    const file = new File(['a,b,c\n1\n1,2,3,4\n'], 'short.csv')
    const batches: string[][][] = []
    await readFileRowBatches(file, 3, 10, async (rows) => {
      batches.push(rows)
    })
    expect(batches).toEqual([
      [
        ['1', '', ''],
        ['1', '2', '3'],
      ],
    ])
  })
})
