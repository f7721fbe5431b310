// In-page audits for the accessibility tests: axe-core's rules, and a
// computed text-contrast check of every visible text against the colour it
// really sits on (the first opaque background up its ancestors, with
// translucent layers blended on the way).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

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
    globalThis.__axeRun = globalThis.axe.run(document, { resultTypes: ['violations'] }).then((result) => {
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

/**
 * Every visible text whose contrast falls short of WCAG 2.1 AA (4.5:1, or
 * 3:1 for large text: 24 px, or 18.66 px bold). Disabled controls are exempt
 * as the standard has it. Texts on a gradient or image are reported as such,
 * so a change that puts text on one does not pass unseen.
 */
export function contrastShortfalls(page) {
  return page.evaluate(() => {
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

// Tabs through the page from the top until focus comes back round; returns
// the controls reached in order, the actions never reached, and the
// reached controls that showed no focus ring or outline.
export function tabWalk(page) {
  return (async () => {
    await page.evaluate(() => { document.activeElement?.blur(); window.getSelection()?.removeAllRanges(); });
    const seen = [];
    const unringed = [];
    for (let i = 0; i < 80; i += 1) {
      await page.keyboard.press('Tab');
      const step = await page.evaluate(() => {
        const el = document.activeElement;
        if (!el || el === document.body) return null;
        el.dataset.walk = el.dataset.walk || String(Math.random()).slice(2);
        // A hidden native input (the switch) shows its ring on the track beside it.
        const shown = getComputedStyle(el).opacity === '0' ? el.nextElementSibling ?? el.parentElement : el;
        for (const running of shown.getAnimations()) running.finish();  // the ring's own fade-in
        const style = getComputedStyle(shown);
        // The ring: 2 px of orange at 40% outside the control (an inset
        // orange line, as on the chosen game tab, is not a focus ring).
        const ringed = /rgba\(255, 137, 6, 0\.4\) 0px 0px 0px 2px(?! inset)/.test(style.boxShadow)
          || (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0);
        return { id: el.dataset.walk, name: (el.getAttribute('aria-label') || el.textContent || el.tagName).trim().slice(0, 40), ringed };
      });
      if (step === null || seen.some((s) => s.id === step.id)) break;
      seen.push(step);
      if (!step.ringed) unringed.push(step.name);
    }
    const missed = await page.evaluate((ids) => [...document.querySelectorAll(
      'button, a[href], input, select, textarea, [tabindex]:not([tabindex="-1"])',
    )].filter((el) => !el.disabled && el.checkVisibility() && !ids.includes(el.dataset.walk)
      && !el.closest('[inert]')
      // A tab list is one Tab stop: its other tabs are reached by the arrow
      // keys from the tab that was reached.
      && !(el.matches('[role="tablist"] [role="tab"][tabindex="-1"]')
        && [...el.closest('[role="tablist"]').querySelectorAll('[role="tab"]')].some((tab) => ids.includes(tab.dataset.walk))))
      .map((el) => (el.getAttribute('aria-label') || el.textContent || el.tagName).trim().slice(0, 40)), seen.map((s) => s.id));
    return { reached: seen.map((s) => s.name), missed, unringed };
  })();
}
