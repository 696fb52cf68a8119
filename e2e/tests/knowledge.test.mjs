import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { openDemoPage } from '../lib/demo-page.mjs'
import { knowledgeCall } from '../lib/knowledge-api.mjs'

let demo
let page

before(async () => {
  demo = await openDemoPage()
  page = demo.page
  await page.goto(`${demo.service.url}/#/`)
})

after(() => demo?.close())

const NOTES_FILE = {
  name: 'Returns policy.md',
  type: 'text/markdown',
  text: '# Returns\n\nRefunds are paid within 30 days of delivery for unused goods.\n',
}

test('a Markdown file uploaded to knowledge is listed, cited by the agent in the chat, and deleted', async () => {
  const uploaded = await knowledgeCall(page, 'uploadDocument', {}, NOTES_FILE)
  assert.equal(uploaded.status, 200, JSON.stringify(uploaded.body))
  assert.equal(uploaded.body.document.indexing_status, 'completed')
  assert.equal(uploaded.body.document.word_count, 13)

  const listed = await knowledgeCall(page, 'listDocuments', { maxDocuments: 100 })
  assert.deepEqual(listed.body.data.map((document) => document.name), ['Returns policy.md'])

  const composer = page.getByRole('textbox', { name: 'Message' })
  await composer.fill('How are refunds paid after delivery?')
  await composer.press('Enter')
  await page.getByText('Returns policy.md', { exact: true }).waitFor()

  const deleted = await knowledgeCall(page, 'deleteDocument', { documentId: uploaded.body.document.id })
  assert.equal(deleted.status, 200)
  assert.deepEqual((await knowledgeCall(page, 'listDocuments')).body.data, [])
})
