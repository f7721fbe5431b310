// The browser harness fails a test on any page error it did not allow: a
// console error (the page reports its faults there) or an uncaught exception.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startPageHarness } from './support/browser.js';
import { BLANK_PATH } from './support/static-server.js';

let harness;
before(async () => { harness = await startPageHarness(); });
after(async () => { await harness.close(); });

test('closing a page fails on an error it did not allow, and passes on an allowed one', async () => {
  const faults = [
    ['console', "console.error('[boot]', new TypeError('x is not a function'))", /console: \[boot\] TypeError: x is not a function/],
    ['pageerror', "setTimeout(() => { throw new RangeError('out of range'); })", /pageerror: out of range/],
  ];
  const provoke = async (app, event, script) => {
    const seen = app.page.waitForEvent(event);
    await app.page.evaluate(script);
    await seen;
  };
  for (const [event, script, seen] of faults) {
    const app = await harness.openPage({ path: BLANK_PATH });
    await provoke(app, event, script);
    await assert.rejects(app.close(), (error) => seen.test(error.message), script);

    const allowed = await harness.openPage({ path: BLANK_PATH, allowErrors: [seen] });
    await provoke(allowed, event, script);
    await allowed.close();
  }
});

test('an error allowed midway passes; others still fail', async () => {
  const app = await harness.openPage({ path: BLANK_PATH });
  app.allowErrors('expected failure');
  await app.page.evaluate(() => console.error('an expected failure'));
  await app.page.evaluate(() => console.error('something else'));
  await assert.rejects(app.close(), /unexpected page errors:\nconsole: something else$/);
});
