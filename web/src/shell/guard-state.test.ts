import { describe, expect, it } from 'vitest'
import type { Location } from 'react-router'
import { guardRedirect, type GuardState } from './guard-state'

const requested: Location = { pathname: '/settings', search: '?tab=1', hash: '', state: null, key: 'k1' }

describe('guardRedirect', () => {
  it.each<[GuardState, ReturnType<typeof guardRedirect>]>([
    ['loading', null],
    ['authed', null],
    ['guest', { to: '/auth', state: { from: requested } }],
    ['no-org', { to: '/onboarding' }],
  ])('%s', (state, expected) => {
    expect(guardRedirect(state, requested)).toEqual(expected)
  })
})
