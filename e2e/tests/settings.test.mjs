import { after, test } from 'node:test'
import assert from 'node:assert/strict'
import { startBotApi } from '../lib/bot-api.mjs'
import { useRun } from '../lib/demo-page.mjs'

const TOKEN = '999:e2e-token'
let bot
const run = useRun({
  demo: true,
  serviceEnv: async () => {
    bot = await startBotApi({ token: TOKEN })
    return { TELEGRAM_API_URL: bot.url, TELEGRAM_BOT_TOKEN: TOKEN }
  },
})
after(() => bot?.close())

const banner = (text) => run.page.getByText(text, { exact: true }).waitFor()

async function storedSetting(key, scope) {
  const query = new URLSearchParams({ ...scope, settingKey: key })
  const reply = await fetch(`${run.service.url}/api/settings?${query}`, { headers: { 'X-Appwrite-JWT': await run.session.jwt() } })
  const [record] = (await reply.json()).documents
  return record && JSON.parse(record.setting_value)
}

async function openSettings() {
  await run.page.goto(`${run.service.url}/#/settings`)
  await run.page.getByRole('heading', { name: 'Profile' }).waitFor()
}

test('an empty display name saves the e-mail local part, and the business context is stored', async () => {
  await openSettings()
  const name = run.page.getByRole('textbox', { name: 'Display name' })
  await name.fill('   ')
  await run.page.getByRole('button', { name: 'Save profile' }).click()
  await banner('Profile updated.')
  assert.equal(await name.inputValue(), 'demo')

  const organisationId = (await run.page.getByText(/^ID: /).textContent()).slice(4)
  await run.page.getByRole('textbox', { name: 'What does your business do?' }).fill('We sell outdoor gear online and in two shops.')
  await run.page.getByRole('button', { name: 'Save business context' }).click()
  await banner('Business context saved. Halvex will use it to tailor analysis and suggestions.')
  const context = await storedSetting('workspace_context', { organisationId })
  assert.equal(context.description, 'We sell outdoor gear online and in two shops.')
  assert.equal(context.companyName, 'Harbour Lane Outfitters')
})

test('notification switches save at once, "Find my chat" links the one chat and "Send test message" reaches it', async () => {
  await openSettings()
  await run.page.getByText('Telegram: ').getByText('@HalvexE2eBot').waitFor()
  const proactive = run.page.getByRole('switch', { name: 'Proactive insights and alerts' })
  const desktop = run.page.getByRole('switch', { name: 'Desktop notifications' })
  await proactive.click()
  await banner('Notification preferences saved.')
  assert.equal(await proactive.getAttribute('aria-checked'), 'false')
  assert.ok(await desktop.isDisabled())
  await proactive.click()
  await banner('Notification preferences saved.')
  assert.ok(await desktop.isEnabled())

  // "Find my chat" finds only a chat that pressed Start on this user's own link.
  await run.page.getByRole('button', { name: 'Find my chat' }).click()
  await banner('No chat found. Open the bot in Telegram, press Start, then try again.')
  const link = new URL(await run.page.getByRole('link', { name: '@HalvexE2eBot' }).getAttribute('href'))
  assert.equal(`${link.origin}${link.pathname}`, 'https://t.me/HalvexE2eBot')
  bot.pressStart({ id: 5150, type: 'private', first_name: 'Ada', username: 'ada' }, link.searchParams.get('start'))
  await run.page.getByRole('button', { name: 'Find my chat' }).click()
  await banner('Linked Ada. Click Save notification settings to keep it.')
  assert.equal(await run.page.getByRole('textbox', { name: 'Telegram chat ID' }).inputValue(), '5150')
  assert.equal(await run.page.getByRole('switch', { name: 'Telegram enabled' }).getAttribute('aria-checked'), 'true')

  await run.page.getByRole('button', { name: 'Send test message' }).click()
  await banner('Test telegram notification sent.')
  assert.equal(bot.sent.length, 1)
  assert.equal(bot.sent[0].chat_id, '5150')

  // The test saved the form first, so the linked chat survives a reload.
  await run.page.getByRole('button', { name: 'Reload' }).click()
  await run.page.getByRole('heading', { name: 'Profile' }).waitFor()
  assert.equal(await run.page.getByRole('textbox', { name: 'Telegram chat ID' }).inputValue(), '5150')
})

test('the local portal asks a guest to sign in, then shows the plan and usage behind "Plans & billing" with a link back', async () => {
  // A browser of its own, signed in through the sign-in form as a person would: the portal reads the
  // session cookie that sign-in leaves on the service's origin.
  const page = await run.browser.newPage()
  await page.goto(`${run.service.url}/portal/account`)
  await page.getByRole('heading', { name: 'Sign in to continue' }).waitFor()
  await page.getByRole('link', { name: 'Sign in to Halvex Agent' }).click()
  await page.getByLabel('Email').fill(run.service.demo.email)
  await page.getByLabel('Password').fill(run.service.demo.password)
  await page.getByRole('checkbox', { name: "I'm not a robot" }).focus()
  await page.keyboard.press('Space')
  await page.getByText('Verified', { exact: true }).waitFor()
  await page.getByRole('button', { name: 'Sign in', exact: true }).click()

  const [portal] = await Promise.all([
    page.context().waitForEvent('page'),
    page.getByRole('link', { name: 'Plans & billing' }).click(),
  ])
  await portal.getByRole('heading', { name: 'Plans & billing', level: 1 }).waitFor()
  assert.equal(new URL(portal.url()).pathname, '/portal/account')
  await portal.getByText(run.service.demo.email, { exact: false }).waitFor()
  await portal.getByText('Free', { exact: true }).waitFor()
  await portal.getByText(/^[\d,]+ of 250,000 \([\d.]+%\)$/).waitFor()
  await portal.getByText('Billing and invoices are not available in the local deployment.').waitFor()

  await portal.getByRole('link', { name: 'Back to Settings' }).click()
  await portal.waitForURL(/\/#\/settings$/)
  await portal.getByRole('heading', { name: 'Profile' }).waitFor()
  await portal.close()
  await page.close()
})
