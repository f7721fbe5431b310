// Debian's Chromium driven by playwright-core, for the page's browser tests.
// `startPageHarness()` serves the page, launches the browser once per test
// file and opens app pages with the fake shell API injected before the
// page's own scripts run. The page as a whole (index.html and what it loads)
// is the bundle the program ships, made from the current sources; a test
// that mounts one part imports its modules from /lib/, which are the
// sources. QZ_PAGE_MODULES=1 serves the sources for everything, to debug
// the page module by module. Every page gets its own browser context, so local
// storage never leaks from one test into another.
import { chromium } from 'playwright-core';

import { fakeShellInitScript } from '../../support/fake-shell-api.js';
import { sharedPageBundle } from '../../support/page-bundle.js';
import { BLANK_PATH, PAGE_ROOT, startStaticServer } from './static-server.js';

export const CHROMIUM_PATH = process.env.QZ_CHROMIUM || '/usr/bin/chromium';

// playwright's launch() gives every browser a fresh, temporary user-data
// folder of its own and removes it on close.
export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
    ],
  });
}

/**
 * Starts the static server and the browser. Resolves
 * { origin, browser, openPage(options), close() }.
 *
 * openPage options (all optional):
 * - `shell`: the fake shell's options as JavaScript source text (see
 *   `fakeShellInitScript`), e.g. "{ handlers: { read_status: () => null } }".
 * - `storage`: { key: value } put in the origin's local storage before load.
 * - `clock`: { time } installs playwright's fake clock before load, paused
 *   at `time`: the page's timers run only when the test moves time with
 *   `page.clock.runFor(ms)`, never while the test waits.
 * - `path`: the page to open (default "/index.html"); `hash`: appended.
 * - `viewport`: { width, height } (default the app window's 760 by 620).
 * - `context`: an existing context to open the page in (shares storage).
 * - `waitUntil`: passed to goto (default "load").
 * - `allowErrors`: patterns (RegExp or text contained) of the page errors a
 *   test expects; `handle.allowErrors(...patterns)` adds more later.
 *
 * Resolves { page, context, errors, allowErrors(...patterns),
 * callsTo(command), waitForCalls(command, count), close() }: `errors`
 * collects uncaught page errors and console errors; `close()` fails the test
 * when one of them is not allowed, so no fault in the page passes unseen;
 * `callsTo` reads the fake shell's recorded calls of one command from inside
 * the page; `waitForCalls` waits until there are at least `count`.
 */
function matches(pattern, text) {
  return pattern instanceof RegExp ? pattern.test(text) : text.includes(pattern);
}

export async function startPageHarness() {
  const server = process.env.QZ_PAGE_MODULES === '1'
    ? await startStaticServer()
    : await startStaticServer({ root: await sharedPageBundle(), modulesRoot: PAGE_ROOT });
  const browser = await launchBrowser();
  const opened = new Set();

  async function openPage(options = {}) {
    const ownContext = !options.context;
    const context = options.context
      ?? (await browser.newContext({ viewport: options.viewport ?? { width: 760, height: 620 } }));
    const page = await context.newPage();
    const errors = [];
    const allowed = [...(options.allowErrors ?? [])];
    page.on('pageerror', (error) => errors.push(`pageerror: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(`console: ${message.text()}`);
    });

    if (options.storage) {
      await page.goto(`${server.origin}${BLANK_PATH}`);
      await page.evaluate((items) => {
        for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
      }, options.storage);
    }
    await page.addInitScript(fakeShellInitScript(options.shell ?? '{}'));
    if (options.clock) {
      // Installed a minute early, since the fake clock runs until paused and
      // can only be paused at a time still to come.
      await page.clock.install({ ...options.clock, time: options.clock.time - 60000 });
      await page.clock.pauseAt(options.clock.time);
    }
    await page.goto(`${server.origin}${options.path ?? '/index.html'}${options.hash ?? ''}`, {
      waitUntil: options.waitUntil ?? 'load',
    });

    const handle = {
      page,
      context,
      errors,
      allowErrors: (...patterns) => { allowed.push(...patterns); },
      callsTo: (command) => page.evaluate((c) => globalThis.__quorvaneFakeShell.callsTo(c), command),
      // Waits until the fake shell has recorded at least `count` calls of
      // `command`, for an assertion on an effect that follows an action.
      waitForCalls: (command, count) => page.waitForFunction(
        ([c, n]) => globalThis.__quorvaneFakeShell.callsTo(c).length >= n, [command, count]),
      close: async () => {
        opened.delete(handle);
        await (ownContext ? context.close() : page.close()).catch(() => {});
        const unexpected = errors.filter((text) => !allowed.some((pattern) => matches(pattern, text)));
        if (unexpected.length > 0) throw new Error(`unexpected page errors:\n${unexpected.join('\n')}`);
      },
    };
    opened.add(handle);
    return handle;
  }

  return {
    origin: server.origin,
    browser,
    openPage,
    async close() {
      const failures = [];
      for (const handle of [...opened]) await handle.close().catch((error) => failures.push(error));
      await browser.close().catch(() => {});
      await server.close();
      if (failures.length > 0) throw failures[0];
    },
  };
}

/**
 * Waits until every finite animation and transition of `page` has finished
 * (a screen's entrance, a ring's fade-in), so what is measured next is the
 * page at rest. Endless ones (the healthy dot's pulse) are left running.
 * CSS animations run on the engine's own time, not the fake clock.
 */
export function animationsSettled(page) {
  return page.evaluate(() => Promise.all(document.getAnimations()
    .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
    .map((animation) => animation.finished.catch((error) => {
      // An animation cancelled on the way (its element removed) is settled too.
      if (error?.name !== 'AbortError') throw error;
    }))));
}
