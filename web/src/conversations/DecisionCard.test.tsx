import { fireEvent, render, screen } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { DecisionCard } from './DecisionCard'
import type { Decision } from './decision-types'

const confirmation: Decision = {
  question: 'Should I go ahead?',
  detail: 'Request: “delete my sales data”',
  options: [
    { id: 'confirm:proceed', label: 'Yes, go ahead', description: 'Run the request as written.' },
    { id: 'confirm:cancel', label: 'Cancel' },
  ],
  allowFreeText: true,
}

const answerField = () => screen.getByLabelText('Answer in your own words')

function typeAnswer(text: string) {
  fireEvent.change(answerField(), { target: { value: text } })
}

describe('DecisionCard', () => {
  it('answers with the pressed option and can be dismissed', () => {
    const onSelect = vi.fn()
    const onDismiss = vi.fn()
    render(<DecisionCard decision={confirmation} busy={false} onSelect={onSelect} onDismiss={onDismiss} />)
    expect(screen.getByText('Needs your decision')).toBeInTheDocument()
    expect(screen.getByText('Request: “delete my sales data”')).toBeInTheDocument()
    fireEvent.click(screen.getByText('Cancel'))
    expect(onSelect).toHaveBeenLastCalledWith('confirm:cancel', 'Cancel')
    fireEvent.click(screen.getByLabelText('Dismiss decision'))
    expect(onDismiss).toHaveBeenCalledOnce()
  })

  it('answers with trimmed free text on Enter or Reply, never with blank text', () => {
    const onSelect = vi.fn()
    render(<DecisionCard decision={confirmation} busy={false} onSelect={onSelect} />)
    const reply = screen.getByText('Reply')
    typeAnswer('   ')
    expect(reply).toBeDisabled()
    fireEvent.keyDown(answerField(), { key: 'Enter' })
    expect(onSelect).not.toHaveBeenCalled()
    typeAnswer(' old rows ')
    fireEvent.keyDown(answerField(), { key: 'Enter' })
    expect(onSelect).toHaveBeenLastCalledWith('old rows', 'old rows')
    expect(answerField()).toHaveValue('')
    typeAnswer('keep them')
    fireEvent.click(reply)
    expect(onSelect).toHaveBeenLastCalledWith('keep them', 'keep them')
  })

  it('disables every answer while busy', () => {
    const onSelect = vi.fn()
    const { container } = render(<DecisionCard decision={confirmation} busy onSelect={onSelect} />)
    const buttons = [...container.querySelectorAll('button')]
    expect(buttons).toHaveLength(3)
    for (const button of buttons) expect(button).toBeDisabled()
    typeAnswer('yes')
    fireEvent.keyDown(answerField(), { key: 'Enter' })
    expect(onSelect).not.toHaveBeenCalled()
    expect(screen.queryByLabelText('Dismiss decision')).not.toBeInTheDocument()
  })

  it('shows only the text field and Reply for a decision without options', () => {
    const { container } = render(<DecisionCard decision={{ question: 'Which rows?', options: [], allowFreeText: true }} busy={false} onSelect={vi.fn()} />)
    expect([...container.querySelectorAll('button')].map((button) => button.textContent)).toEqual(['Reply'])
  })
})
