import { describe, expect, it } from 'vitest'
import { CsvRowReader, CsvRowTooLong, MAX_ROW_CHARS, detectDelimiter, parseCsv } from './csv'
import { headersOf, rowObject } from './tabular-file'

describe('detectDelimiter', () => {
  it.each([
    ['a;b;c\n1,2;3,4;5', ';'],
    ['a,b;c,d;e', ','],
    ['a\tb\tc|d', '\t'],
    ['a|b|c', '|'],
    ['plain text', ','],
    ['', ','],
    ['\n   \r\nx;y\n', ';'],
  ])('%j gives %j', (text, delimiter) => {
    expect(detectDelimiter(text)).toBe(delimiter)
  })
})

describe('parseCsv', () => {
  it.each([
    ['quoted line break stays one cell', 'a,"x\ny"\n1,2', ',', [['a', 'x\ny'], ['1', '2']]],
    ['doubled quote inside quotes', '"say ""hi""",b', ',', [['say "hi"', 'b']]],
    ['carriage return outside quotes is dropped, inside kept', 'a\r\n"b\rc"\r\n', ',', [['a'], ['b\rc']]],
    ['final line feed gives no extra row', 'a,b\n1,2\n', ',', [['a', 'b'], ['1', '2']]],
    ['trailing delimiter gives an empty last cell', 'a,b\nx,', ',', [['a', 'b'], ['x', '']]],
    ['blank and delimiter-only rows are removed', '\na,b\n,\n  ,\t\n1,2', ',', [['a', 'b'], ['1', '2']]],
    ['text after a quoted part joins the cell', '"ab"cd,e', ',', [['abcd', 'e']]],
    ['other delimiter', 'a;b\n"1;5";2', ';', [['a', 'b'], ['1;5', '2']]],
    ['unclosed quote runs to the end', '"abc\ndef', ',', [['abc\ndef']]],
  ])('%s', (_name, text, delimiter, rows) => {
    expect(parseCsv(text, delimiter)).toEqual(rows)
  })

  it('treats a quote inside a plain cell as an ordinary character, so no rows merge', () => {
    const text = 'product,size,location\nMonitor 27",27,"37°36\'37.8""N"\nKeyboard,0,37°36\'37.8"N\nMouse,1,x'
    expect(parseCsv(text)).toEqual([
      ['product', 'size', 'location'],
      ['Monitor 27"', '27', '37°36\'37.8"N'],
      ['Keyboard', '0', '37°36\'37.8"N'],
      ['Mouse', '1', 'x'],
    ])
  })
})

/** The rows a reader gives for `text` cut into the given pieces. */
function readInPieces(text: string, cuts: number[], delimiter = ','): string[][] {
  const reader = new CsvRowReader(delimiter)
  const rows: string[][] = []
  let from = 0
  for (const cut of [...cuts, text.length]) {
    rows.push(...reader.push(text.slice(from, cut)))
    from = cut
  }
  return [...rows, ...reader.end()]
}

describe('CsvRowReader', () => {
  it.each([
    ['quoted line break and doubled quotes', 'a,"x\ny"\n"say ""hi""",b\n1,2'],
    ['carriage returns and blank rows', 'a,b\r\n\r\n,\r\n"b\rc",d\r\n'],
    ['a quote at the end of a piece', '"ab""",c\n"d",e'],
    ['trailing delimiter and an unclosed quote', 'a,b\nx,\n"abc\ndef'],
    ['stray quotes in plain cells', 'p,s\nMonitor 27",27\nKeyboard,0'],
  ])('gives the rows of the whole text at every cut: %s', (_name, text) => {
    const whole = parseCsv(text)
    for (let cut = 0; cut <= text.length; cut += 1) expect(readInPieces(text, [cut]), `cut at ${cut}`).toEqual(whole)
    const everyCharacter = Array.from({ length: text.length }, (_, index) => index)
    expect(readInPieces(text, everyCharacter)).toEqual(whole)
  })

  it.each([
    ['a quote never closed', (piece: number) => (piece === 0 ? 'a,b\n1,2\n"open,' : 'more text, still inside the quote\n'.repeat(2000)), 3],
    ['one gigantic row without a line break', (piece: number) => (piece === 0 ? 'a,b\n' : 'x'.repeat(64 * 1024)), 2],
  ])('stops at a row longer than 1 MiB with its number: %s', (_name, pieceAt, row) => {
    const reader = new CsvRowReader(',')
    let read = 0
    const pushAll = () => {
      // Pieces of at most 64 KiB: the reader must give up within a few pieces past the bound.
      for (let piece = 0; piece < 40; piece += 1) read += reader.push(pieceAt(piece)).length
    }
    expect(pushAll).toThrow(new CsvRowTooLong(row))
    expect(read).toBe(row - 1)
    expect(new CsvRowTooLong(row).message).toBe(`Row ${row} is longer than 1 MiB of text: the file may have a quote that is never closed.`)
  })

  it('reads a row just under the bound, and refuses one just over it in a single piece', () => {
    const cell = 'y'.repeat(MAX_ROW_CHARS - 2)
    expect(parseCsv(`h\n${cell}\n`)).toEqual([['h'], [cell]])
    expect(() => parseCsv(`h\n${cell}zzz\n`)).toThrow(new CsvRowTooLong(2))
    expect(() => new CsvRowReader(',').push(`h\n"${cell}zz`)).toThrow(CsvRowTooLong)
  })

  it('keeps only the unfinished row between pieces', () => {
    const reader = new CsvRowReader(';')
    expect(reader.push('a;b\n1;2\n3;')).toEqual([['a', 'b'], ['1', '2']])
    expect(reader.push('4\n')).toEqual([['3', '4']])
    expect(reader.end()).toEqual([])
  })
})

describe('header and row rules', () => {
  it('names empty header cells by position and keeps the others untrimmed', () => {
    expect(headersOf(['name', '', ' price '])).toEqual(['name', 'column_2', ' price '])
    expect(headersOf(undefined)).toEqual([])
  })

  it('fills short rows, drops extra cells, and lets a repeated header keep the later column', () => {
    expect(rowObject(['a', 'b', 'c'], ['1'])).toEqual({ a: '1', b: '', c: '' })
    expect(rowObject(['a', 'b'], ['1', '2', '3'])).toEqual({ a: '1', b: '2' })
    const repeated = rowObject(['id', 'x', 'id'], ['1', '2', '3'])
    expect(repeated).toEqual({ id: '3', x: '2' })
    expect(Object.keys(repeated)).toEqual(['id', 'x'])
  })

  it('keeps a column named like a built-in member as a member of every row', () => {
    const row = rowObject(['__proto__', 'constructor', 'amount'], ['p', 'c', '3'])
    expect(JSON.parse(JSON.stringify(row))).toEqual(JSON.parse('{"__proto__":"p","constructor":"c","amount":"3"}'))
    expect(Object.getPrototypeOf(row)).toBe(Object.prototype)
  })
})

describe('parseCsv on generated input', () => {
  /** A small deterministic generator, so a failure names its seed. */
  function random(seed: number) {
    let state = seed
    return () => {
      state = (state * 1103515245 + 12345) & 0x7fffffff
      return state / 0x7fffffff
    }
  }
  const ALPHABET = ['a', 'b', ' ', '"', ',', ';', '\n', '\r', '\t', 'é', '7']

  it('reads back any table written with quoting, and never throws on arbitrary text', () => {
    for (let seed = 1; seed <= 300; seed += 1) {
      const next = random(seed)
      const pick = () => ALPHABET[Math.floor(next() * ALPHABET.length)]
      const columns = 1 + Math.floor(next() * 4)
      const table = Array.from({ length: 1 + Math.floor(next() * 5) }, () =>
        Array.from({ length: columns }, () => `x${Array.from({ length: Math.floor(next() * 6) }, pick).join('')}`),
      )
      const text = table.map((row) => row.map((cell) => `"${cell.replaceAll('"', '""')}"`).join(',')).join('\r\n')
      expect(parseCsv(text), `seed ${seed}`).toEqual(table)
      const noise = Array.from({ length: Math.floor(next() * 80) }, pick).join('')
      expect(() => parseCsv(noise, detectDelimiter(noise)), `seed ${seed}`).not.toThrow()
    }
  })
})
