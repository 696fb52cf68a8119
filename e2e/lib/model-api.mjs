import { createServer } from 'node:http'

/**
 * A language model server on a loopback port speaking the chat-completions protocol
 * (POST /v1/chat/completions): every completion's message text is `plan` as JSON. The request bodies
 * it received are kept in `requests`.
 */
export async function startModelApi({ plan }) {
  const requests = []
  const server = createServer((request, response) => {
    let text = ''
    request.on('data', (chunk) => (text += chunk))
    request.on('end', () => {
      if (request.method !== 'POST' || request.url !== '/v1/chat/completions') {
        response.writeHead(404, { 'Content-Type': 'application/json' })
        return response.end('{"error":"not found"}')
      }
      requests.push(JSON.parse(text))
      const completion = { id: 'chatcmpl-e2e', object: 'chat.completion', choices: [{ index: 0, message: { role: 'assistant', content: JSON.stringify(plan) }, finish_reason: 'stop' }] }
      response.writeHead(200, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify(completion))
    })
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  const host = `127.0.0.1:${server.address().port}`
  return {
    host,
    url: `http://${host}/v1`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  }
}
