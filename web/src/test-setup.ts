import '@testing-library/jest-dom/vitest'
import { cleanup, configure } from '@testing-library/react'
import { afterEach } from 'vitest'

// Pages and the toast area load as chunks of their own; on a busy machine the first load of a chunk
// can take longer than the library's one-second wait, so waits for what the page shows allow more.
configure({ asyncUtilTimeout: 5000 })

afterEach(() => cleanup())
