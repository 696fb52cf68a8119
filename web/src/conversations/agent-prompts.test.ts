import { describe, expect, it } from 'vitest'
import { AGENT_PROMPTS, agentPrompt, type AgentPromptId } from './agent-prompts'

describe('agentPrompt', () => {
  it.each<[AgentPromptId, Record<string, string>, string]>([
    ['suggestion.orders-last-month', {}, 'How many orders did we have last month?'],
    ['dataset-card.summarise', { source: 'sales_orders' }, 'Summarise sales_orders and highlight what needs attention. Do not print the dataset.'],
    ['field.date', { source: 'a', field: 'order_date' }, 'In a, show the trend over "order_date". Do not print the dataset.'],
    ['suggestion.source.compare', { names: 'a and b' }, 'Compare performance across a and b'],
  ])('renders %s', (id, values, text) => {
    expect(agentPrompt(id, values)).toBe(text)
  })

  it('inserts values literally, even with pattern characters or braces', () => {
    expect(agentPrompt('dataset-card.stands-out', { source: "$& costs {field} $1" })).toBe(
      'What should I investigate first in $& costs {field} $1? Do not print the dataset.',
    )
  })

  it('refuses to send a prompt with a missing value', () => {
    expect(() => agentPrompt('field.text', { source: 'orders' })).toThrow('{field}')
  })

  it('lists only placeholders with plain names', () => {
    for (const text of Object.values(AGENT_PROMPTS)) {
      expect(text.replace(/\{\w+\}/g, '')).not.toMatch(/[{}]/)
    }
  })
})
