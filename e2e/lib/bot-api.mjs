import { createServer } from 'node:http'

/**
 * The Telegram bot API methods halvex-service calls, on a loopback port, for one token: getMe,
 * getUpdates (the messages sent with `pressStart`, from the requested offset on) and sendMessage
 * (recorded in `sent`).
 */
export async function startBotApi({ token }) {
  const sent = []
  const updates = []
  const methods = {
    getMe: () => ({ id: 7, is_bot: true, username: 'HalvexE2eBot' }),
    getUpdates: (body) => updates.filter((update) => update.update_id >= (body.offset ?? 0)),
    deleteWebhook: () => true,
    sendMessage: (body) => {
      sent.push(body)
      return { message_id: sent.length }
    },
  }
  const server = createServer((request, response) => {
    let text = ''
    request.on('data', (chunk) => (text += chunk))
    request.on('end', () => {
      const match = /^\/bot([^/]+)\/(\w+)$/.exec(request.url ?? '')
      const method = match && match[1] === token ? methods[match[2]] : undefined
      const [status, body] = method ? [200, { ok: true, result: method(text ? JSON.parse(text) : {}) }] : [404, { ok: false, description: 'Not Found' }]
      response.writeHead(status, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify(body))
    })
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    sent,
    /** What Telegram reports when a person opens the bot's link `https://t.me/<bot>?start=<code>` in `chat` and presses Start. */
    pressStart: (chat, code) => {
      const id = updates.length + 1
      updates.push({ update_id: id, message: { message_id: id, chat, text: `/start ${code}` } })
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  }
}
