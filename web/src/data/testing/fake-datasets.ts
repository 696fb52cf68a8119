import { jsonResponse } from '../../test/page-fetch'
import type { Dataset, DatasetColumn } from '../datasets-api'

interface OpenImport {
  name: string
  type: string
  columns: DatasetColumn[]
  totalRows: number
  replaceId?: string
  rows: unknown[][]
}

/**
 * The service's datasets routes over memory, for `fakeWorkspace().state.restRoute`: imports take
 * batches of at most 5,000 rows and become a kept dataset only when finished.
 */
export function fakeDatasets() {
  const datasets: (Dataset & { data: unknown[][] })[] = []
  const imports = new Map<string, OpenImport>()
  const batchSizes: number[] = []
  const cancelled: string[] = []
  let created = 0
  const state = {
    /** Answers the next import start with this response instead (once). */
    startAnswer: undefined as Response | undefined,
    /** Called before each batch is taken; may hold it back. */
    beforeBatch: async (_importId: string): Promise<void> => undefined,
  }

  const visible = (dataset: Dataset & { data: unknown[][] }): Dataset => {
    const { data: _data, ...rest } = dataset
    return rest
  }

  async function route(path: string, body: Record<string, unknown>, method: string): Promise<Response | undefined> {
    if (path === '/datasets' && method === 'GET') return jsonResponse({ datasets: datasets.map(visible) })
    if (path === '/datasets/imports' && method === 'POST') {
      const answer = state.startAnswer
      state.startAnswer = undefined
      if (answer) return answer
      created += 1
      const importId = `import-${created}`
      const replaceId = typeof body.replaceId === 'string' ? body.replaceId : undefined
      imports.set(importId, {
        name: String(body.name),
        type: String(body.type),
        columns: body.columns as DatasetColumn[],
        totalRows: Number(body.totalRows),
        replaceId,
        rows: [],
      })
      return jsonResponse({ importId, datasetId: replaceId ?? `file_${created}` }, 201)
    }
    const step = /^\/datasets\/imports\/([^/]+)(\/rows|\/finish)?$/.exec(path)
    if (step) {
      const open = imports.get(step[1])
      if (!open) return jsonResponse({ error: 'not_found', message: 'No such import.' }, 404)
      if (method === 'DELETE') {
        imports.delete(step[1])
        cancelled.push(step[1])
        return new Response(null, { status: 204 })
      }
      if (step[2] === '/rows') {
        await state.beforeBatch(step[1])
        const rows = body.rows as unknown[][]
        if (rows.length > 5000 || open.rows.length + rows.length > open.totalRows) return jsonResponse({ error: 'too_many_rows', message: 'Too many rows.' }, 413)
        batchSizes.push(rows.length)
        open.rows.push(...rows)
        return jsonResponse({ rowsReceived: open.rows.length })
      }
      imports.delete(step[1])
      const id = open.replaceId ?? `file_${step[1].slice('import-'.length)}`
      const dataset = { id, name: open.name.replace(/\.[^.]*$/, ''), type: open.type, rows: open.rows.length, columns: open.columns, importedAt: '2026-12-15T10:00:00.000Z', kept: true, data: open.rows }
      const at = datasets.findIndex((entry) => entry.id === id)
      if (at >= 0) datasets[at] = dataset
      else datasets.push(dataset)
      return jsonResponse({ dataset: visible(dataset) })
    }
    const one = /^\/datasets\/([^/]+)(\/preview)?$/.exec(path)
    if (one) {
      const at = datasets.findIndex((entry) => entry.id === one[1])
      if (at < 0) return jsonResponse({ error: 'not_found', message: 'No such dataset.' }, 404)
      const dataset = datasets[at]
      if (one[2]) return jsonResponse({ columns: dataset.columns, rows: dataset.data.slice(0, 50), totalRows: dataset.rows })
      if (method === 'DELETE') {
        datasets.splice(at, 1)
        return jsonResponse({ deletedRows: dataset.rows })
      }
    }
    return undefined
  }

  return { datasets, imports, batchSizes, cancelled, state, route }
}
