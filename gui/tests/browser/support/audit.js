// In-page audits for the accessibility tests: axe-core's rules, and a
// computed text-contrast check of every visible text against the colour it
// really sits on (the first opaque background up its ancestors, with
// translucent layers blended on the way).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

import { animationsSettled } from './browser.js';

const require = createRequire(import.meta.url);
// Evaluated through the debugging protocol, which the page's content
// security policy (no inline scripts) does not govern.
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

/**
 * axe-core's serious and critical findings on the page, as short texts.
 * axe waits on timers between its rules: on a page whose clock is faked and
 * paused, pass `pausedClock` and the clock is stepped a millisecond at a
 * time until the run ends, so the page's own timers barely move.
 */
export async function axeFindings(page, { pausedClock = false } = {}) {
  if (!(await page.evaluate(() => typeof globalThis.axe === 'object'))) {
    await page.evaluate(`${AXE_SOURCE}\n;true`);
  }
  await page.evaluate(() => {
    // Every WCAG 2.0 and 2.1 rule of levels A and AA, and axe's best practices.
    const runOnly = { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] };
    globalThis.__axeRun = globalThis.axe.run(document, { runOnly, resultTypes: ['violations'] }).then((result) => {
      globalThis.__axeResult = result;
    });
  });
  if (pausedClock) {
    while (!(await page.evaluate(() => globalThis.__axeResult !== undefined))) await page.clock.runFor(1);
  }
  const violations = await page.evaluate(async () => {
    await globalThis.__axeRun;
    const result = globalThis.__axeResult;
    delete globalThis.__axeResult;
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary.split('\n').slice(1).join(' ').trim()}`),
    }));
  });
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .flatMap((v) => v.nodes.map((n) => `${v.id} (${v.impact}) ${n}`));
}

/** A whole screen without exactly one level-one heading shown, as a finding (or none). */
export async function levelOneFindings(page) {
  await installColourKit(page);
  const levelOne = await page.evaluate(() => [...document.querySelectorAll('h1')]
    .filter((h) => !h.closest('[hidden]') && h.checkVisibility()).map((h) => h.textContent));
  return levelOne.length === 1 ? [] : [`level-one headings shown: ${levelOne.length} (${levelOne.join(' | ')})`];
}

// The colour arithmetic both checks share, installed in the page once:
// parsing computed colours, laying a translucent colour over another,
// WCAG's relative luminance and contrast ratio, the opacity an element
// inherits, and the opaque colour an element really sits on.
function colourKit() {
  const parse = (text) => {
    const m = text.match(/rgba?\(([^)]+)\)/);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return { r, g, b, a };
  };
  const over = (top, under) => ({
    r: top.r * top.a + under.r * (1 - top.a),
    g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a),
    a: 1,
  });
  const lum = ({ r, g, b }) => {
    const ch = (v) => { const s = v / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(b);
  };
  const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  const opacity = (el) => { let o = 1; for (let e = el; e; e = e.parentElement) o *= Number(getComputedStyle(e).opacity); return o; };

  const background = (el) => {
    const layers = [];
    for (let e = el; e; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.backgroundImage !== 'none') {
        // A one-colour gradient is a tint laid over the background colour.
        const tint = style.backgroundImage.match(/^linear-gradient\((rgba?\([^)]*\)), (rgba?\([^)]*\))\)(, none)*$/);
        if (!tint || tint[1] !== tint[2]) return { gradient: true };
        layers.push(parse(tint[1]));
      }
      const colour = parse(style.backgroundColor);
      if (colour && colour.a > 0) layers.push(colour);
      if (layers.some((layer) => layer.a >= 1)) break;
    }
    let base = { r: 255, g: 255, b: 255, a: 1 };
    const opaque = layers.findIndex((layer) => layer.a >= 1);
    for (const layer of layers.slice(0, opaque < 0 ? layers.length : opaque + 1).reverse()) base = over(layer, base);
    return base;
  };

  return { parse, over, lum, ratio, opacity, background };
}

// The host's web engine is older than the browser tests' and may lack
// Element.checkVisibility, which the checks use: this stand-in answers the
// same questions (a box at all, and with the options visibility and opacity).
function visibilityCheck() {
  if (typeof Element.prototype.checkVisibility === 'function') return;
  Element.prototype.checkVisibility = function checkVisibility(options = {}) {
    if (this.getClientRects().length === 0) return false;
    const own = getComputedStyle(this);
    if (options.visibilityProperty && own.visibility !== 'visible') return false;
    for (let e = this; e && options.opacityProperty; e = e.parentElement) {
      if (getComputedStyle(e).opacity === '0') return false;
    }
    return true;
  };
}

async function installColourKit(page) {
  await page.evaluate(`(${visibilityCheck.toString()})(); globalThis.__colourKit = globalThis.__colourKit || (${colourKit.toString()})();`);
}

/**
 * Every visible text whose contrast falls short of WCAG 2.1 AA (4.5:1, or
 * 3:1 for large text: 24 px, or 18.66 px bold). Disabled controls are exempt
 * as the standard has it. Texts on a gradient or image are reported as such,
 * so a change that puts text on one does not pass unseen.
 */
export async function contrastShortfalls(page) {
  // Text still fading in would read fainter than it rests.
  await animationsSettled(page);
  await installColourKit(page);
  return page.evaluate(() => {
    const { over, ratio, opacity, background, parse } = globalThis.__colourKit;
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const el = node.parentElement;
      if (!el.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      // Text for screen readers only is clipped to a pixel: read, never drawn.
      const box = el.getBoundingClientRect();
      if (box.width <= 1 && box.height <= 1) continue;
      if (el.closest('svg, script, style')) continue;
      if (el.closest('button:disabled, input:disabled, [aria-disabled="true"]')) continue;
      const style = getComputedStyle(el);
      const bg = background(el);
      const where = `${el.tagName.toLowerCase()}${el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\s+/).join('.') : ''} "${node.textContent.trim().slice(0, 30)}"`;
      if (bg.gradient) {
        found.push(`${where}: text on a gradient or image`);
        continue;
      }
      const fg = parse(style.color);
      const shown = over({ ...fg, a: fg.a * opacity(el) }, bg);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      const need = large ? 3 : 4.5;
      const got = ratio(shown, bg);
      if (got < need) found.push(`${where}: ${got.toFixed(2)} < ${need} (${style.color} on rgb(${Math.round(bg.r)}, ${Math.round(bg.g)}, ${Math.round(bg.b)}))`);
    }
    return found;
  });
}

/**
 * The focus ring of `el` (focused now) measured as WCAG 2.1 asks of a
 * non-text indicator: its colour against what it touches on either side,
 * the control (or the ring's inner gap) and the ground around the control.
 * Answers the lower of the two ratios, or null when `el` shows no ring.
 * Runs inside the page with the colour kit.
 */
function measureRing(el) {
  const { parse, over, ratio, opacity, background } = globalThis.__colourKit;
  const style = getComputedStyle(el);
  const ground = background(el.parentElement);
  const fade = opacity(el);
  const seen = (colour) => over({ ...colour, a: colour.a * fade }, ground);
  // Shadows with no offset and no blur, outside the box: rings, innermost first.
  const rings = style.boxShadow === 'none' ? [] : style.boxShadow.split(/,(?![^(]*\))/)
    .map((layer) => layer.trim())
    .filter((layer) => !layer.includes('inset'))
    .map((layer) => {
      const colour = layer.match(/rgba?\([^)]*\)/)[0];
      const [x, y, blur, spread = 0] = layer.replace(colour, '').trim().split(/\s+/).map(parseFloat);
      return { colour: parse(colour), x, y, blur, spread };
    })
    .filter((r) => r.x === 0 && r.y === 0 && r.blur === 0 && r.spread > 0)
    .sort((p, q) => p.spread - q.spread);
  let ring;
  let inner;
  if (rings.length > 0) {
    ring = seen(rings.at(-1).colour);
    inner = rings.length > 1 ? seen(rings.at(-2).colour) : background(el);
  } else if (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) {
    ring = seen(parse(style.outlineColor));
    inner = parseFloat(style.outlineOffset) > 0 ? ground : background(el);
  } else {
    return null;
  }
  return Math.min(ratio(ring, inner), ratio(ring, ground));
}

// Tabs through the page from the top until focus comes back round; returns
// the controls reached in order, the actions never reached, the reached
// controls that showed no focus ring, and those whose ring falls under
// 3:1 against the control or the ground ("name: ratio").
export function tabWalk(page) {
  return (async () => {
    // A screen still fading in would dim every ring it holds.
    await animationsSettled(page);
    await installColourKit(page);
    await page.evaluate(`globalThis.__measureRing = ${measureRing.toString()};`);
    // The walk starts at the top of the page: from a mark put first in the
    // body and focused (a blur alone would start it where focus was).
    await page.evaluate(() => {
      window.getSelection()?.removeAllRanges();
      const mark = document.createElement('span');
      mark.id = '__walk-start';
      mark.tabIndex = -1;
      document.body.prepend(mark);
      mark.focus();
    });
    const seen = [];
    const unringed = [];
    const weakRings = [];
    for (let i = 0; i < 80; i += 1) {
      await page.keyboard.press('Tab');
      const step = await page.evaluate(() => {
        const el = document.activeElement;
        if (!el || el === document.body) return null;
        el.dataset.walk = el.dataset.walk || String(Math.random()).slice(2);
        // A hidden native input (the switch) shows its ring on the track beside it.
        const shown = getComputedStyle(el).opacity === '0' ? el.nextElementSibling ?? el.parentElement : el;
        for (const running of shown.getAnimations()) running.finish();  // the ring's own fade-in
        const ring = globalThis.__measureRing(shown);
        return { id: el.dataset.walk, name: (el.getAttribute('aria-label') || el.textContent || el.tagName).trim().slice(0, 40), ring };
      });
      if (step === null || seen.some((s) => s.id === step.id)) break;
      seen.push(step);
      if (step.ring === null) unringed.push(step.name);
      else if (step.ring < 3) weakRings.push(`${step.name}: ${step.ring.toFixed(2)}`);
    }
    await page.evaluate(() => document.getElementById('__walk-start')?.remove());
    const missed = await page.evaluate((ids) => [...document.querySelectorAll(
      'button, a[href], input, select, textarea, [tabindex]:not([tabindex="-1"])',
    )].filter((el) => !el.disabled && el.checkVisibility() && !ids.includes(el.dataset.walk)
      && !el.closest('[inert]')
      // A tab list is one Tab stop: its other tabs are reached by the arrow
      // keys from the tab that was reached.
      && !(el.matches('[role="tablist"] [role="tab"][tabindex="-1"]')
        && [...el.closest('[role="tablist"]').querySelectorAll('[role="tab"]')].some((tab) => ids.includes(tab.dataset.walk))))
      .map((el) => (el.getAttribute('aria-label') || el.textContent || el.tagName).trim().slice(0, 40)), seen.map((s) => s.id));
    return { reached: seen.map((s) => s.name), missed, unringed, weakRings };
  })();
}
