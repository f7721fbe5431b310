// Compares the host's open_url address policy with Node's built-in URL, a
// WHATWG URL parser (the rules browsers follow), on a generated corpus of
// tricky addresses, internationalised host names among them. The policy must
// never accept an address that WHATWG does not resolve to http(s) with a
// host, and the two must give the same verdict but where the policy's IDNA
// mapping is stricter (see idnaStricter).
//
// The policy runs as the command-line tool `url-policy-check` from the C++
// build in $QZ_BUILD_DIR (default: build/ in the repository).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { domainToUnicode } from 'node:url';
import { buildSkipReason, hostTestTool, runLineTool } from '../support/host-build.js';

const CHECKER = hostTestTool('url-policy-check');

// The verdict by WHATWG: the same three answers the checker prints.
function whatwgVerdict(input) {
  let parsed;
  try {
    parsed = new URL(input);
  } catch {
    return 'unparseable';
  }
  const web = parsed.protocol === 'http:' || parsed.protocol === 'https:';
  return web && parsed.hostname !== '' ? 'openable' : 'not-web';
}

// The one place the policy may be stricter than WHATWG: on Linux its IDNA
// mapping (libidn2) also checks hyphens and label lengths of internationalised
// labels, which browsers leave alone. Such an address is refused, never
// wrongly accepted.
function idnaStricter(input, whatwg) {
  if (whatwg === 'unparseable') return false;
  let labels;
  try {
    labels = new URL(input).hostname.split('.');
  } catch {
    return false;
  }
  return labels.some((ascii) => {
    if (!ascii.startsWith('xn--')) return false;
    const label = domainToUnicode(ascii);
    return ascii.length > 63 || label.startsWith('-') || label.endsWith('-') || label.slice(2, 4) === '--';
  });
}

// A small seeded generator, so a failure names an input that reproduces.
function createRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, pick: (list) => list[Math.floor(next() * list.length)] };
}

const WEB_SCHEMES = ['http', 'https', 'HTTP', 'HtTpS', 'hTTp'];
const SCHEMES = [
  'javascript', 'JavaScript', 'file', 'FILE', 'mailto', 'ws', 'wss', 'ftp',
  'data', 'foo', 'web+app', 'x-custom', 'h.t', '', '1http', 'ht tp', 'h\ttp', 'ht\ntps', 'http_s', 'ht%74p',
];
const SEPARATORS = ['://', '://', '://', ':', '://', ':/', ':\\\\', ':\\/', ':/\\', '://\\', ':///', ':////', '', '//', ': //', ':\t//'];
const USERINFO = [
  '', '', '', 'user@', 'user:pass@', '@', 'a@b@', '\\@', '%40@', '[::1]@', 'u:@', ':@', 'a b@', 'evil.com@',
];
const HOSTS = [
  'example.com', 'example.com', 'example.com', 'guild.example', 'sub.domain.example.org', 'www.EXAMPLE.net',
  'example.com', 'EXAMPLE.COM', 'Ex-Ample.Org', 'a', 'localhost', '127.0.0.1', '0x7f.1', '0x7F.0.0.1', '017.1',
  '1.2.3.4.5', '256.1.1.1', '1.256.1.1', '1.2.3.256', '1.2.65535', '1.2.65536', '4294967295', '4294967296',
  '0x100000000', '0xffffffff', '09.1', '0x', '08', '1.2.3.4.', '1.2.3.4..', '.1.2.3.4', 'a.1', '1.a', 'a.0x',
  'a.0xg', '0x.0x', '[::1]', '[::]', '[::ffff:1.2.3.4]', '[1:2:3:4:5:6:7:8]', '[1:2:3:4:5:6:7:8:9]', '[::1',
  '[1::2::3]', '[::1.2.3]', '[::1.2.3.4.5]', '[::01.2.3.4]', '[fe80::1%25eth0]', '[1:2:3:4:5:6:1.2.3.4]',
  '[1:2:3:4:5:6:7:1.2.3.4]', '[:1]', '[1:]', '[12345::]', '[v1.x]', '[]', '[', ']', 'a[b]', 'ex ample.com',
  'ex%41mple.com', '%zz', 'a%', '%2e', '%2E%2E', 'a%00b', 'a%2fb', 'a%40b', 'a%3Ab', 'xn--nxasmq6b', 'xn--',
  'bücher.de', 'ÉXAMPLE.com', 'faß.de', 'ü.example', 'guild。example', 'xn--a.com', 'xn--bcher-kva.de', 'ab--ü.com',
  '-ü.com', `ü${'a'.repeat(64)}.com`, 'a+bä', 'a..b', '.', '..', '', 'a_b', 'a^b', 'a|b', 'a<b', 'a>b', 'a"b', "a'b", 'a`b',
  'a{b}', 'a~b', 'a!b', 'a$b', 'a&b', 'a*b', 'a+b', 'a,b', 'a;b', 'a=b', 'example.com.', '-a-.com', 'a\u0001b',
  'a\u007fb', 'a\u00a0b', 'a\u3002b', '\u0000', '%', 'a%25b', 'exam\\ple.com', 'ex#ample', 'ex?ample',
];
const PORTS = ['', '', '', '', '', '', '', '', ':', ':80', ':8080', ':443', ':0', ':65535', ':65536', ':0x10', ':8a', ':99999999999', '::80', ': 80', ':-1'];
const TAILS = [
  '', '', '/', '/path?q=1#f', '\\@evil.com/', '?x', '#x', '\\x', ' ', '/../', '/%2e%2e/', '?@evil.com', '#@evil',
  '/a b', '\\', '//', '@', ':', ';x', '/ä',
];
const DECORATIONS = ['', '', '', '', '', '', '', '', '', '', ' ', '\t', '\n', '\r\n', '\u0000', '\u001f', '\u007f', '\u00a0', '\u2028', '\ufeff'];
const NOISE = [
  '/', '\\', '@', ':', '.', '[', ']', '%', '#', '?', ' ', '\t', '\n', '\u0000', 'A', 'z', '0', '9', 'x', '-', '+',
  '^', '|', '<', '>', '"', '\u00e9', '\u3002',
];

function generateCorpus(count, seed) {
  const rnd = createRandom(seed);
  const corpus = [];
  for (let n = 0; n < count; n += 1) {
    const scheme = rnd.next() < 0.5 ? rnd.pick(WEB_SCHEMES) : rnd.pick(SCHEMES);
    let s = scheme + rnd.pick(SEPARATORS) + rnd.pick(USERINFO) + rnd.pick(HOSTS) + rnd.pick(PORTS) +
      rnd.pick(TAILS);
    // Sometimes mangle: insert, drop or change the case of a character.
    const edits = rnd.next() < 0.3 ? 1 + Math.floor(rnd.next() * 3) : 0;
    for (let e = 0; e < edits; e += 1) {
      const at = Math.floor(rnd.next() * (s.length + 1));
      const kind = rnd.next();
      if (kind < 0.5) s = s.slice(0, at) + rnd.pick(NOISE) + s.slice(at);
      else if (kind < 0.8) s = s.slice(0, at) + s.slice(at + 1);
      else s = s.slice(0, at) + s.slice(at).toUpperCase();
    }
    s = rnd.pick(DECORATIONS) + s + rnd.pick(DECORATIONS);
    corpus.push(s);
  }
  return corpus;
}

// Fixed cases: the commonly confused forms, checked whatever the generator picks.
const FIXED = [
  'https://example.com/path?query=1', 'HTTP://EXAMPLE.COM/', 'http://example.com\\@evil.com/', 'http:example.com',
  'http:\\\\example.com', 'javascript:alert(1)', 'file:///etc/passwd', 'mailto:a@b.c', 'quorvane://pair',
  '', ' ', 'not a url', 'http://', 'https://@/', 'http://[::1]:8080/', 'http://1.2.3.4.5/', ' https://a.b ',
  'ht\ttp://x.y', 'java\nscript:alert(1)', 'http://user:pw@host:65536/',
];

const runChecker = (inputs) => runLineTool(CHECKER, inputs);
const skipReason = buildSkipReason();

test('open_url policy agrees with WHATWG URL parsing', { skip: skipReason }, (t) => {
  assert.ok(existsSync(CHECKER), `${CHECKER} is missing from the build`);
  const corpus = [...FIXED, ...generateCorpus(6000, 0x51a7e), ...generateCorpus(6000, 20240607)];
  const verdicts = runChecker(corpus);

  const unsafe = [];
  const disagreements = [];
  corpus.forEach((input, i) => {
    const policy = verdicts[i];
    const whatwg = whatwgVerdict(input);
    if (policy === 'openable' && whatwg !== 'openable') unsafe.push({ input, policy, whatwg });
    else if (policy !== whatwg && !(policy === 'unparseable' && idnaStricter(input, whatwg))) {
      disagreements.push({ input, policy, whatwg });
    }
  });

  assert.deepEqual(unsafe, [], 'the policy accepted addresses WHATWG does not resolve to http(s) with a host');
  assert.deepEqual(disagreements.slice(0, 20), [], `${disagreements.length} verdicts differ from WHATWG`);

  // The corpus exercises every verdict, so agreement is not trivial.
  const counts = {};
  for (const v of verdicts) counts[v] = (counts[v] || 0) + 1;
  const idna = corpus.filter((input) => /[\u0080-\uffff]|xn--/i.test(input) && whatwgVerdict(input) !== 'unparseable').length;
  const stricter = corpus.filter((input, i) => verdicts[i] !== whatwgVerdict(input)).length;
  t.diagnostic(`${corpus.length} inputs: ${JSON.stringify(counts)}; ${idna} parsing ones hold non-ASCII or xn-- text; ${stricter} refused for IDNA hyphens or length`);
  for (const v of ['openable', 'not-web', 'unparseable']) {
    assert.ok(counts[v] > corpus.length / 20, `corpus yields a fair share of ${v} verdicts`);
  }
});
