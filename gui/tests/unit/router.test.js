import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { createRouter, normalizeRoute } from '../../src/lib/base/router.js';
import { VIEW_IDS as routes } from '../../src/lib/dashboard/view-table.js';

describe('normalizeRoute', () => {
  const cases = [
    [undefined, 'status'],
    ['', 'status'],
    ['#', 'status'],
    ['#/modules', 'modules'],
    ['#modules', 'modules'],
    ['modules', 'modules'],
    ['#/Updates?x=1', 'updates'],
    ['#/settings#again', 'settings'],
    ['#/  about  ', 'about'],
    ['#//about', 'status'],
    ['#/nowhere', 'status'],
    ['#/status/extra', 'status'],
    ['#/__proto__', 'status'],
    [42, 'status'],
  ];
  for (const [hash, route] of cases) {
    test(`${JSON.stringify(hash)} -> ${route}`, () => assert.equal(normalizeRoute(hash, routes), route));
  }
});

/** A window with a location hash whose changes fire hashchange asynchronously, as a browser's do. */
function fakeWindow(initialHash = '') {
  const target = new EventTarget();
  let hash = initialHash;
  return {
    addEventListener: (...args) => target.addEventListener(...args),
    removeEventListener: (...args) => target.removeEventListener(...args),
    location: {
      get hash() {
        return hash;
      },
      set hash(value) {
        const next = value.startsWith('#') ? value : `#${value}`;
        if (next === hash) return;
        hash = next;
        setImmediate(() => target.dispatchEvent(new Event('hashchange')));
      },
    },
  };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

describe('createRouter', () => {
  test('starts on the hash route, follows navigation and ignores the current route', async () => {
    const win = fakeWindow('#/Modules?from=tray');
    const seen = [];
    const router = createRouter((next, prev) => seen.push([next, prev]), { routes, win });
    assert.equal(router.current(), null);
    router.start();
    assert.deepEqual(seen, [['modules', null]]);

    router.navigate('modules');
    await settle();
    assert.deepEqual(seen, [['modules', null]], 'navigating to the current route does nothing');

    router.navigate('about');
    await settle();
    assert.equal(win.location.hash, '#/about');
    router.navigate('elsewhere');
    await settle();
    assert.equal(win.location.hash, '#/status');
    assert.deepEqual(seen.slice(1), [['about', 'modules'], ['status', 'about']]);
    assert.equal(router.current(), 'status');
  });

  test('a hash change from outside (back, forward) routes; after stop nothing does', async () => {
    const win = fakeWindow('');
    const seen = [];
    const router = createRouter((next) => seen.push(next), { routes, win });
    router.start();
    win.location.hash = '#/settings';
    await settle();
    router.stop();
    win.location.hash = '#/about';
    await settle();
    assert.deepEqual(seen, ['status', 'settings']);
  });
});
