// A status.json torn at any character, as a daemon that wrote it in place
// could leave it: the page reads it as no status (never as part of one),
// and the poll's derivations and the formatting still answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { parseDataFile } from '../../src/lib/host/config-merge.js';
import { createBackgroundMonitor } from '../../src/lib/dashboard/dashboard-state.js';
import { createEscalationSignal } from '../../src/lib/model/escalation-signal.js';
import { createHealthAlarm } from '../../src/lib/model/health-alarm.js';
import { formatStatus, statusHeadline } from '../../src/lib/model/status-format.js';

const NOW = 1_800_000_000;
const STATUS = {
  daemonVersion: '1.4.2',
  updatedAt: NOW,
  connected: false,
  lastError: 'Gilde nicht erreichbar – Verbindung überprüfen',
  modules: { core: { enabled: true, healthy: false, lastError: { code: 'E1', message: 'Ausfall 🐉' } } },
  profiles: { classic_era: { connected: true, accounts: { ERA1: { connected: true, lastError: null } } } },
};
const CONFIG = { paired: true, savedVariablesPath: 'C:\\WoW\\_anniversary_\\WTF\\Account\\MAIN\\SavedVariables\\Quorvane.lua' };

test('every torn status.json reads as no status, and the poll and the formatting carry on', () => {
  for (const text of [JSON.stringify(STATUS), `${JSON.stringify(STATUS, null, 2)}\n`]) {
    const monitor = createBackgroundMonitor({
      alarm: createHealthAlarm({ bootMs: 0 }),
      signal: createEscalationSignal({}),
      now: () => NOW * 1000,
    });
    for (let cut = 0; cut <= text.length; cut += 1) {
      const torn = text.slice(0, cut);
      const status = parseDataFile(torn);
      if (torn.trimEnd() === text.trimEnd()) assert.deepEqual(status, STATUS);
      else assert.equal(status, null, `cut at ${cut}`);
      const { tones } = monitor.poll(status, CONFIG);
      assert.equal(typeof tones.alarmTone, 'string');
      assert.equal(formatStatus(status, { nowSec: NOW }).badge, status === null ? 'unknown' : 'error');
      assert.equal(typeof statusHeadline(status, { nowSec: NOW }).headline, 'string');
    }
  }
});
