// config.json as a daemon may write it (a byte-order mark, its own spacing,
// a 64-bit id, 1e400, deep nesting) on a linked install with no status.json
// yet, in the real host: the boot counts the install as set up and keeps the
// window hidden, and each write the member makes from the dashboard (the
// update channel, a module switch) changes only the member it names; every
// other byte of the file stays.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor, windowVisible } from './support/host-app.js';
import { startWindowManager } from './support/window-manager.js';
import { SECRET, prepareSettledInstall, recordToasts, showView, toastMatching } from './settled-install.js';

const DEEP = `${'['.repeat(200)}{"n": -1e400}${']'.repeat(200)}`;

/** The daemon's file around the install's own fields. */
function daemonFile({ sv, modules, tail = '' }) {
  return '\ufeff{ "paired" :true,\n'
    + `\t"savedVariablesPath" : ${JSON.stringify(sv)},\n`
    + '\t"guildId": 1234567890123456789 ,  "limit":1e400,\n'
    + `\t"zevovevorToken": ${JSON.stringify(SECRET)}, "deep": ${DEEP},\n`
    + `\t"modules" : ${modules}${tail}\n`
    + '}\r\n';
}

let wm;
before(async () => { wm = await startWindowManager(); });
after(async () => { await wm?.stop(); });

describe('a linked install whose config.json the daemon wrote its own way', () => {
  let app;
  let configFile;
  let sv;
  const screens = () => app.page.evaluate(() => ['startup-status', 'wizard', 'dashboard', 'retirement']
    .filter((id) => !document.getElementById(id).hidden));

  before(async () => {
    const prepared = prepareSettledInstall();
    const { dataFolder } = prepared.sandbox;
    sv = prepared.paths.sv;
    configFile = path.join(dataFolder, 'config.json');
    fs.writeFileSync(configFile, daemonFile({ sv, modules: '{ "crafting" :true }' }));
    // The daemon has not reported yet: no status.json, and a supervisor that writes none.
    const sim = JSON.parse(fs.readFileSync(path.join(dataFolder, 'sim.json'), 'utf8'));
    fs.writeFileSync(path.join(dataFolder, 'sim.json'), JSON.stringify({ ...sim, faults: { supervise: 'hang' } }));
    app = await startApp({ sandbox: prepared.sandbox, env: prepared.env, binary: prepared.binary });
    await waitFor(async () => (await screens()).some((id) => id === 'dashboard' || id === 'wizard'), { what: 'the boot\'s screen' });
  });
  after(async () => { await app?.stop(); });

  test('boots to the hidden dashboard, not the wizard', async () => {
    assert.deepEqual(await screens(), ['dashboard']);
    assert.equal(fs.existsSync(path.join(path.dirname(configFile), 'status.json')), false);
    assert.equal(await windowVisible(app.page), false);
  });

  test('choosing the update channel adds only the channel', async () => {
    const { page } = app;
    await showView(page, 'settings', '.adv-toggle');
    await recordToasts(page);
    await page.evaluate(() => {
      if (document.getElementById('settings-advanced').hidden) document.querySelector('.adv-toggle').click();
      [...document.querySelectorAll('.seg-btn')].find((b) => b.textContent === 'dev').click();
    });
    assert.equal(await toastMatching(page, /Update channel/), 'Update channel: dev');
    assert.equal(fs.readFileSync(configFile, 'utf8'),
      daemonFile({ sv, modules: '{ "crafting" :true }', tail: ',\n\t"channel" :"dev"' }));
  });

  test('a module switch rewrites only the selection', async () => {
    const { page } = app;
    await showView(page, 'modules', '.mod-row[data-id="world_buffs"]');
    await page.evaluate(() => document.querySelector('.mod-row[data-id="world_buffs"] .switch input').click());
    await waitFor(async () => (await page.evaluate(() => document.querySelector('.mod-reconcile')?.textContent ?? ''))
      .startsWith('Installed '), { what: 'the install outcome' });
    assert.equal(fs.readFileSync(configFile, 'utf8'),
      daemonFile({ sv, modules: '{ "crafting" :true, "world_buffs" :true }', tail: ',\n\t"channel" :"dev"' }));
  });
});
