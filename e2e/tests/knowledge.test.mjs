import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { openDemoPage } from '../lib/demo-page.mjs'
import { profileValue } from '../lib/paths.mjs'

let demo
let page

before(async () => {
  demo = await openDemoPage()
  page = demo.page
  await page.goto(`${demo.service.url}/#/`)
})

after(() => demo?.close())

const NOTES = '# Returns\n\nRefunds are paid within 30 days of delivery for unused goods.\n'

/**
 * Calls the knowledge store from the signed-in page the way the Web UI does: finds the user's
 * dataset in `llm_user_settings`, reads the file as a data URL and posts its Base64 with a JWT.
 */
function knowledgeCall(action, fields = {}) {
  return page.evaluate(
    async ({ action, fields, projectId, databaseId, notes }) => {
      const headers = { 'Content-Type': 'application/json', 'X-Appwrite-Project': projectId, 'X-Fallback-Cookies': localStorage.getItem('cookieFallback') }
      const { jwt } = await (await fetch('/v1/account/jwts', { method: 'POST', headers, body: '{}' })).json()
      const { $id } = await (await fetch('/v1/account', { headers })).json()
      const query = encodeURIComponent(JSON.stringify({ method: 'equal', attribute: 'userId', values: [$id] }))
      const { documents } = await (await fetch(`/v1/databases/${databaseId}/collections/llm_user_settings/documents?queries[0]=${query}`, { headers })).json()
      const body = { action, datasetId: documents[0].datasetId, ...fields }
      if (action === 'uploadDocument') {
        const file = new File([notes], 'Returns policy.md', { type: 'text/markdown' })
        const url = await new Promise((resolve) => {
          const reader = new FileReader()
          reader.onload = () => resolve(String(reader.result))
          reader.readAsDataURL(file)
        })
        Object.assign(body, { fileName: file.name, mimeType: file.type, base64: url.slice(url.indexOf(',') + 1) })
      }
      const reply = await fetch('/api/agent/knowledge', { method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Appwrite-JWT': jwt }, body: JSON.stringify(body) })
      return { status: reply.status, body: await reply.json() }
    },
    { action, fields, projectId: profileValue('APPWRITE_PROJECT_ID'), databaseId: profileValue('DATABASE_ID'), notes: NOTES },
  )
}

test('a Markdown file uploaded to knowledge is listed, cited by the agent in the chat, and deleted', async () => {
  const uploaded = await knowledgeCall('uploadDocument')
  assert.equal(uploaded.status, 200, JSON.stringify(uploaded.body))
  assert.equal(uploaded.body.document.indexing_status, 'completed')
  assert.equal(uploaded.body.document.word_count, 13)

  const listed = await knowledgeCall('listDocuments', { maxDocuments: 100 })
  assert.deepEqual(listed.body.data.map((document) => document.name), ['Returns policy.md'])

  const composer = page.getByRole('textbox', { name: 'Message' })
  await composer.fill('How are refunds paid after delivery?')
  await composer.press('Enter')
  await page.getByText('Returns policy.md', { exact: true }).waitFor()

  const deleted = await knowledgeCall('deleteDocument', { documentId: uploaded.body.document.id })
  assert.equal(deleted.status, 200)
  assert.deepEqual((await knowledgeCall('listDocuments')).body.data, [])
})
