import { createServer } from 'node:http'

/**
 * A small business system on a free loopback port: an OAuth 2 token URL (client credentials) and an
 * orders endpoint that answers only with the issued token. `orders` can be replaced between fetches.
 * `hold()` makes the orders endpoint slow: it answers only once the returned `release` is called,
 * and `waiting()` resolves when a held request has arrived.
 */
export async function startOrdersEndpoint({ clientId, clientSecret }) {
  const token = `token-${Math.random().toString(36).slice(2)}`
  let gate = null
  const endpoint = {
    orders: [],
    url: '',
    hold() {
      let release
      let arrived
      gate = { opened: new Promise((resolve) => (release = resolve)), arrived: new Promise((resolve) => (arrived = resolve)) }
      gate.arrive = arrived
      const held = gate
      return {
        waiting: () => held.arrived,
        release: () => {
          if (gate === held) gate = null
          release()
        },
      }
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  }
  const server = createServer((request, response) => {
    let body = ''
    request.on('data', (chunk) => (body += chunk))
    request.on('end', () => {
      const reply = (status, value) => {
        response.writeHead(status, { 'Content-Type': 'application/json' })
        response.end(JSON.stringify(value))
      }
      if (request.method === 'POST' && request.url === '/oauth/token') {
        const form = new URLSearchParams(body)
        const valid =
          form.get('grant_type') === 'client_credentials' && form.get('client_id') === clientId && form.get('client_secret') === clientSecret
        return valid ? reply(200, { access_token: token, token_type: 'Bearer' }) : reply(401, { error: 'invalid_client' })
      }
      if (request.method === 'GET' && request.url === '/orders') {
        if (request.headers.authorization !== `Bearer ${token}`) return reply(401, { error: 'unauthorised' })
        if (!gate) return reply(200, { data: endpoint.orders })
        gate.arrive()
        return void gate.opened.then(() => reply(200, { data: endpoint.orders }))
      }
      reply(404, { error: 'not found' })
    })
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  endpoint.url = `http://127.0.0.1:${server.address().port}`
  return endpoint
}
