// Prints how much longer serving the largest embedded file takes than the decoder's own limit, from
// the JSON report of keplin_bench.
import { readFileSync } from 'node:fs';

const { benchmarks } = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const medianOf = (name) =>
  benchmarks.find((b) => b.run_name.split('/')[0] === name && b.aggregate_name === 'median')?.real_time;
const served = medianOf('get_largest_file');
const decoded = medianOf('decode_largest_file_in_one_call');
if (served === undefined || decoded === undefined) throw new Error('keplin_bench reported no median for the largest file');
console.log(`largest file served / decoded in one call: ${(served / decoded).toFixed(2)} ` +
  `(${served.toFixed(3)} ms / ${decoded.toFixed(3)} ms, medians)`);
