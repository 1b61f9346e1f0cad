// Reads Google Benchmark JSON on stdin and prints each measurement beside its baseline.
import { readFileSync } from 'node:fs';

const data = JSON.parse(readFileSync(0, 'utf8'));
const byName = new Map(data.benchmarks.map((b) => [b.name.replace(/\/real_time$/, ''), b]));
const pairs = [
  ['BM_DispatchSettingsPing', 'BM_Baseline_BareCommandCall', 'dispatcher round trip (settings_ping)'],
  ['BM_ServeLargestAsset', 'BM_Baseline_MemcpyLargestAsset', 'serve largest page file (kept after its first request)'],
  ['BM_ServeLargestAssetFirstRequest', 'BM_Baseline_MemcpyLargestAsset', 'serve largest page file, first request (decompression)'],
  [
    'BM_NewsReplyThroughRecords',
    'BM_Baseline_NewsReplyParseAndDump',
    'getNews reply of 80 articles read and written through the record tables vs plain parse and dump',
  ],
  [
    'BM_CloudChatThroughDispatcher/iterations:1000/manual_time',
    'BM_Baseline_BareCurlPost/iterations:1000/manual_time',
    'chat_with_ai through the dispatcher vs bare libcurl POST (1,000 calls each)',
  ],
];
const ns = (b) => b.real_time * { ns: 1, us: 1e3, ms: 1e6, s: 1e9 }[b.time_unit];
for (const [subject, baseline, label] of pairs) {
  const s = byName.get(subject);
  const b = byName.get(baseline);
  if (!s || !b) continue;
  const perSec = 1e9 / ns(s);
  // Runs that time each call also give medians; the ratio of medians is the steadier figure.
  const medians = s.median_us && b.median_us
    ? ` | median ${s.median_us.toFixed(1)} us vs ${b.median_us.toFixed(1)} us, ratio ${(s.median_us / b.median_us).toFixed(2)}x`
    : s.label ? ` | ${s.label}` : '';
  console.log(
    `${label}: ${(ns(s) / 1e3).toFixed(2)} us/op (${Math.round(perSec).toLocaleString('en')} /s)` +
      ` | baseline ${(ns(b) / 1e3).toFixed(3)} us/op | ratio ${(ns(s) / ns(b)).toFixed(2)}x` +
      medians,
  );
}
for (const b of data.benchmarks.filter((x) => x.ratio !== undefined && x.categories_median_us !== undefined)) {
  console.log(
    `list_website_categories over 1,000 rows (6 GETs) through the dispatcher vs bare libcurl GETs + JSON parse, ` +
      `interleaved: median ${b.categories_median_us.toFixed(1)} us vs ${b.bare_median_us.toFixed(1)} us | ratio ${b.ratio.toFixed(2)}x (target < 1.2x)`,
  );
}
for (const b of data.benchmarks.filter((x) => x.ratio !== undefined && x.dispatcher_median_us !== undefined)) {
  console.log(
    `${b.label}: median ${b.dispatcher_median_us.toFixed(1)} us vs ${b.bare_median_us.toFixed(1)} us` +
      ` | ratio ${b.ratio.toFixed(2)}x (target < ${b.target_ratio}x)`,
  );
}
for (const extra of data.benchmarks.filter((b) => b.ratio === undefined && !pairs.some((p) => p.slice(0, 2).includes(b.name.replace(/\/real_time$/, ''))))) {
  console.log(`${extra.name}: ${(ns(extra) / 1e3).toFixed(3)} us/op`);
}
// Interleaved pairs that carry their own medians and ratio (bench/voice_bench.cpp).
for (const b of data.benchmarks.filter((x) => x.ratio !== undefined && x.subject_median_us !== undefined)) {
  console.log(
    `${b.name.replace(/\/iterations:\d+\/manual_time$/, '')}: median ${b.subject_median_us.toFixed(1)} us vs ` +
      `${b.baseline_median_us.toFixed(1)} us | ratio ${b.ratio.toFixed(2)}x (${b.label})`,
  );
}
