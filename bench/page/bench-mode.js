// The page benchmarks' run length. With QZ_BENCH_SHORT=1 (how the test
// command runs each one, so none can rot) every measurement takes one or two
// rounds: the run proves the benchmark still works and prints its ratio,
// and its figures mean nothing.

export const SHORT = process.env.QZ_BENCH_SHORT === '1';

/** `full` rounds, or `short` (default 1) in the short mode. */
export function rounds(full, short = 1) {
  return SHORT ? short : full;
}
