// `make bench` runs every benchmark at full size; BENCH_SIZE=small runs each once on a small input,
// which `make test` does so that a benchmark that no longer runs fails the tests.
export const smallSize = process.env.BENCH_SIZE === 'small'

export const sized = (full, small) => (smallSize ? small : full)
