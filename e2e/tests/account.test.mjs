import { test } from 'node:test'
import assert from 'node:assert/strict'
import { useRun } from '../lib/demo-page.mjs'
import { profileValue } from '../lib/paths.mjs'

const PROJECT_ID = profileValue('APPWRITE_PROJECT_ID')
const run = useRun({ openSignUps: true })

/** Ticks the service's own human-verification checkbox with the keyboard. */
async function tickNotARobot(page) {
  await page.getByRole('checkbox', { name: "I'm not a robot" }).focus()
  await page.keyboard.press('Space')
}

/** Passes the check of a form, where the checkbox stays and reports the result. */
async function passVerification(page) {
  await tickNotARobot(page)
  await page.getByText('Verified', { exact: true }).waitFor()
}

/** Sends one answer in the registration conversation and waits for the agent's reply containing `expected`. */
async function answer(page, text, expected) {
  const composer = page.getByRole('textbox', { name: 'Your answer' })
  await composer.fill(text)
  await composer.press('Enter')
  await page.getByRole('list', { name: 'Conversation' }).getByText(expected).last().waitFor()
}

async function signIn(page, email, password) {
  await page.getByLabel('Email').fill(email)
  await page.getByLabel('Password').fill(password)
  await passVerification(page)
  await page.getByRole('button', { name: 'Sign in', exact: true }).click()
}

/** Answers both onboarding steps and waits for the chat. */
async function onboard(page, company, description) {
  await page.getByLabel('Company name').fill(company)
  await page.getByRole('button', { name: 'Continue' }).click()
  await page.getByLabel('What your company does').fill(description)
  await page.getByRole('button', { name: 'Get Started' }).click()
  await page.waitForURL(/#\/$/)
}

function chatHeading(page, company) {
  return page.getByRole('heading', { name: `What should we look at for ${company} today?` })
}

test('register through the conversation, describe the company, sign out and sign in again', async () => {
  const page = await run.browser.newPage()
  const password = 'registered in chat'
  await page.goto(`${run.service.url}/#/register`)

  await page.getByRole('heading', { name: "Verify you're human" }).waitFor()
  // The overlay leaves once the check is passed, and the agent opens the conversation.
  await tickNotARobot(page)
  await page.getByText("What's your name?").waitFor()
  assert.equal(await page.getByRole('heading', { name: "Verify you're human" }).count(), 0)

  await answer(page, 'Grace', 'What is the name of your company?')
  await answer(page, 'Compilers Ltd', 'Which e-mail address')
  await answer(page, 'grace-at-example', "doesn't look like an e-mail address")
  await answer(page, 'grace@example.test', 'at least 8 characters')
  await answer(page, 'short', 'too short')
  await answer(page, password, 'Your account and the Compilers Ltd workspace are ready')
  await page.getByRole('status').getByText('Account ready for Compilers Ltd').waitFor()
  assert.equal(await page.getByText(password).count(), 0, 'the password is never shown')

  await page.waitForURL(/#\/$/)
  await chatHeading(page, 'Compilers Ltd').waitFor()

  // The account already has its organisation: onboarding only records what the company does.
  await page.goto(`${run.service.url}/#/onboarding`)
  await onboard(page, 'Compilers Ltd', 'We build compilers for embedded systems.')
  await chatHeading(page, 'Compilers Ltd').waitFor()

  await page.getByRole('button', { name: 'Sign out' }).click()
  await page.waitForURL(/#\/auth$/)
  await signIn(page, 'grace@example.test', password)
  await page.waitForURL(/#\/$/)
  await chatHeading(page, 'Compilers Ltd').waitFor()
  await page.close()
})

test('the short create-account form registers and opens the chat', async () => {
  const page = await run.browser.newPage()
  await page.goto(`${run.service.url}/#/auth`)
  await page.getByRole('button', { name: "Don't have an account? Sign up" }).click()
  await page.getByRole('heading', { name: 'Create account' }).waitFor()
  await page.getByLabel('Name').fill('Alan')
  await page.getByLabel('Organisation / client').fill('Turing Machines')
  await page.getByLabel('Email').fill('alan@localhost')
  await page.getByLabel('Password').fill('short')
  // The password's rule stands under the field before anything is sent.
  await page.getByText('At least 8 characters (at most 256).').waitFor()
  await passVerification(page)
  await page.getByRole('button', { name: 'Create account' }).click()
  // Refused before sending: the check stays passed.
  await page.getByText('Choose a password of 8 to 256 characters.').waitFor()
  await page.getByText('Verified', { exact: true }).waitFor()

  await page.getByLabel('Password').fill('universal machine')
  await page.getByRole('button', { name: 'Create account' }).click()
  // Refused by the service: our own text in place of its parameter message, and a fresh check.
  await page.getByText('Enter a valid e-mail address, such as you@company.com.').waitFor()
  assert.equal(await page.getByText('Invalid `email` param', { exact: false }).count(), 0)
  await page.getByRole('checkbox', { name: "I'm not a robot", checked: false }).waitFor()

  await page.getByLabel('Email').fill('alan@example.test')
  await passVerification(page)
  await page.getByRole('button', { name: 'Create account' }).click()
  await page.waitForURL(/#\/$/)
  await page.getByRole('button', { name: 'Sign out' }).waitFor()
  await page.close()
})

test('an account without an organisation is onboarded in two steps', async () => {
  const created = await fetch(`${run.service.url}/v1/account`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Appwrite-Project': PROJECT_ID },
    body: JSON.stringify({ userId: 'unique()', email: 'ada@example.test', password: 'difference engine', name: 'Ada' }),
  })
  assert.equal(created.status, 201)

  const page = await run.browser.newPage()
  await page.goto(`${run.service.url}/#/auth`)
  await signIn(page, 'ada@example.test', 'difference engine')
  await page.waitForURL(/#\/onboarding$/)
  await onboard(page, '  Analytical Engines  ', 'We design mechanical computers.')
  await chatHeading(page, 'Analytical Engines').waitFor()

  await page.reload()
  await chatHeading(page, 'Analytical Engines').waitFor()
  assert.match(page.url(), /#\/$/)
  await page.close()
})

test('a check that expires after the registration started brings the overlay back, and passing it does not restart', async () => {
  const page = await run.browser.newPage()
  await page.clock.install()
  await page.goto(`${run.service.url}/#/register`)
  const overlay = page.getByRole('heading', { name: "Verify you're human" })
  await tickNotARobot(page)
  await page.getByText("What's your name?").waitFor()
  await overlay.waitFor({ state: 'hidden' })

  await page.clock.fastForward('02:01')
  await overlay.waitFor()
  await page.getByText('Verification expired. Check the box again.').waitFor()
  await tickNotARobot(page)
  await overlay.waitFor({ state: 'hidden' })
  await answer(page, 'Ada', 'What is the name of your company?')
  assert.equal(await page.getByText("What's your name?").count(), 1, 'the conversation did not start again')
  await page.close()
})

test('a check that expires on the sign-in form has to be passed again', async () => {
  const page = await run.browser.newPage()
  await page.clock.install()
  await page.goto(`${run.service.url}/#/auth`)
  await page.getByLabel('Email').fill('grace@example.test')
  await page.getByLabel('Password').fill('whatever it is')
  await passVerification(page)

  await page.clock.fastForward('02:01')
  await page.getByText('Verification expired. Check the box again.').waitFor()
  await page.getByRole('checkbox', { name: "I'm not a robot", checked: false }).waitFor()
  await page.getByRole('button', { name: 'Sign in', exact: true }).click()
  await page.getByText('Please complete the CAPTCHA verification.').waitFor()
  await page.close()
})
