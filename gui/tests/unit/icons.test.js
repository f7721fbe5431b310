import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { ICON_PATHS, iconSvg } from '../../src/lib/base/icons.js';

const USED = ['activity', 'puzzle', 'refresh', 'settings', 'info', 'link', 'circleCheck', 'alert', 'folder',
  'chevron', 'arrowUp', 'arrowRight', 'shield', 'message', 'world', 'file'];

describe('iconSvg', () => {
  test('the markup: classes, view box, size, stroke, hidden from assistive technology', () => {
    const svg = iconSvg('activity', 19);
    assert.match(svg, /^<svg class="ic ic-activity" viewBox="0 0 24 24" width="19" height="19" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"/);
    assert.match(svg, /<path d="M3 12h4l3 8l4 -16l3 8h4"\/><\/svg>$/);
    assert.match(iconSvg('info'), /width="20" height="20"/, 'the default size is 20');
  });

  test('the path data the page relies on', () => {
    assert.equal(ICON_PATHS.chevron, 'M9 6l6 6l-6 6');
    assert.equal(ICON_PATHS.circleCheck, 'M12 3a9 9 0 1 0 0 18a9 9 0 0 0 0 -18 M9 12l2 2l4 -4');
    assert.equal(ICON_PATHS.alert, 'M12 9v4 M12 16h.01 M12 3a9 9 0 1 0 0 18a9 9 0 0 0 0 -18');
  });

  test('every icon the page uses has one non-empty path', () => {
    for (const name of USED) {
      const paths = iconSvg(name).match(/<path d="([^"]*)"/g);
      assert.equal(paths.length, 1, name);
      assert.ok(ICON_PATHS[name].length > 0, name);
    }
  });

  test('a name outside the set draws an empty path; names never break the markup', () => {
    assert.match(iconSvg('nope'), /<path d=""\/>/);
    assert.match(iconSvg('constructor'), /<path d=""\/>/);
    assert.doesNotMatch(iconSvg('"><script>'), /<script>/);
  });
});
