import { profileValue } from './paths.mjs'

/**
 * Calls the knowledge store from a signed-in page the way the Web UI does: finds the user's dataset
 * in `llm_user_settings`, takes a JWT and posts the action with it. For "uploadDocument", `file`
 * ({ name, type, text }) is read as a data URL and sent as its Base64 payload.
 */
export function knowledgeCall(page, action, fields = {}, file = undefined) {
  return page.evaluate(
    async ({ action, fields, file, projectId, databaseId }) => {
      const headers = { 'Content-Type': 'application/json', 'X-Appwrite-Project': projectId, 'X-Fallback-Cookies': localStorage.getItem('cookieFallback') }
      const { jwt } = await (await fetch('/v1/account/jwts', { method: 'POST', headers, body: '{}' })).json()
      const { $id } = await (await fetch('/v1/account', { headers })).json()
      const query = encodeURIComponent(JSON.stringify({ method: 'equal', attribute: 'userId', values: [$id] }))
      const { documents } = await (await fetch(`/v1/databases/${databaseId}/collections/llm_user_settings/documents?queries[0]=${query}`, { headers })).json()
      const body = { action, datasetId: documents[0].datasetId, ...fields }
      if (file) {
        const url = await new Promise((resolve) => {
          const reader = new FileReader()
          reader.onload = () => resolve(String(reader.result))
          reader.readAsDataURL(new File([file.text], file.name, { type: file.type }))
        })
        Object.assign(body, { fileName: file.name, mimeType: file.type, base64: url.slice(url.indexOf(',') + 1) })
      }
      const reply = await fetch('/api/agent/knowledge', { method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Appwrite-JWT': jwt }, body: JSON.stringify(body) })
      return { status: reply.status, body: await reply.json() }
    },
    { action, fields, file, projectId: profileValue('APPWRITE_PROJECT_ID'), databaseId: profileValue('DATABASE_ID') },
  )
}
