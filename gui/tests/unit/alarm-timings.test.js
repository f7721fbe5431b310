import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { alarmTimingsFromQuery } from '../../src/lib/model/alarm-timings.js';

describe('alarmTimingsFromQuery', () => {
  const cases = [
    ['no query', '', {}],
    ['not text', undefined, {}],
    ['all three', '?alarm-grace-ms=2000&alarm-sustain-ms=5000&alarm-recover-grace-ms=0',
      { graceMs: 2000, sustainMs: 5000, recoverGraceMs: 0 }],
    ['the defaults themselves', '?alarm-grace-ms=90000&alarm-sustain-ms=180000', { graceMs: 90000, sustainMs: 180000 }],
    ['never longer than the default', '?alarm-grace-ms=90001&alarm-recover-grace-ms=999999999', {}],
    ['malformed values are ignored', '?alarm-grace-ms=-1&alarm-sustain-ms=1e3&alarm-recover-grace-ms=5s', {}],
    ['other keys change nothing', '?grace=1&alarm-grace-ms=&x=1', {}],
  ];
  for (const [name, search, options] of cases) {
    test(name, () => assert.deepEqual(alarmTimingsFromQuery(search), options));
  }
});
