// The configuration merge and the data-file readers, through the bridge
// over the fake shell.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { UNREADABLE_CONFIG } from '../../src/lib/host/bridge-texts.js';
import { setupBridge as setup } from '../support/bridge-harness.js';

describe('bridge: data files', () => {
  const texts = [
    ['', null],
    ['  \n', null],
    ['\t\u00a0\r\n\ufeff', null],
    ['{"paired": true', null],
    ['[1, 2]', null],
    ['"text"', null],
    [null, null],
    ['{"paired":true}', { paired: true }],
  ];
  for (const [text, expected] of texts) {
    test(`readConfig and readStatus of ${JSON.stringify(text)}`, async () => {
      const { bridge } = setup({ handlers: { read_config: () => text, read_status: () => text } });
      assert.deepEqual(await bridge.readConfig(), expected);
      assert.deepEqual(await bridge.readStatus(), expected);
    });
  }

  test('writeConfig merges shallowly into a file the page wrote: two-space JSON with a trailing newline', async () => {
    const current = { paired: true, endpoint: 'https://guild.example', profiles: { classic_era: { paired: true } }, channel: 'release' };
    const text = `${JSON.stringify(current, null, 2)}\n`;
    const { fake, bridge } = setup({ handlers: { read_config: () => text, write_config: () => null } });
    assert.equal(await bridge.writeConfig({ channel: 'dev' }), undefined);
    const [write] = fake.callsTo('write_config');
    assert.equal(write.args.json, `${JSON.stringify({ ...current, channel: 'dev' }, null, 2)}\n`);
    assert.match(write.args.json, /\n  "profiles": \{\n    "classic_era": \{/);
  });

  // [file, patch, the text written]: only what the patch changes is rewritten.
  const splices = [
    ['{"a":1,"b":2}', { b: 3 }, '{"a":1,"b":3}'],
    ['{"a":1,"b":2}', { c: [1] }, '{"a":1,"b":2,"c":[1]}'],
    ['{ "a": 1 }', { c: { d: 1 } }, '{ "a": 1, "c": {"d":1} }'],
    ['{\n\t"a": 1\n}\n', { c: { d: [1, 2] } }, '{\n\t"a": 1,\n\t"c": {\n\t\t"d": [\n\t\t\t1,\n\t\t\t2\n\t\t]\n\t}\n}\n'],
    ['{\r\n  "a": 1\r\n}\r\n', { c: [1] }, '{\r\n  "a": 1,\r\n  "c": [\r\n    1\r\n  ]\r\n}\r\n'],
    ['{"a":1e400,"b":2}', { b: null }, '{"a":1e400,"b":null}'],
    ['{"a":1,"b":2,"c":3}', { b: undefined }, '{"a":1,"c":3}'],
    ['{"a":1,"b":2}', { a: undefined, b: undefined }, '{}'],
    ['{"a":1,"a":2,"b":3}', { a: 4 }, '{"a":4,"b":3}'],
    ['{"a":1,"a":2,"b":3}', { b: 4 }, '{"a":1,"a":2,"b":4}'],
    ['{"m":{"x":1,"y":12345678901234567890}}', { m: { x: 2, y: 12345678901234567890 } }, '{"m":{"x":2,"y":12345678901234567890}}'],
    ['{"m":{"x":1,"y":2}}', { m: { y: 2 } }, '{"m":{"y":2}}'],
    ['{"l":[1, 1e400, 3]}', { l: [1, Infinity] }, '{"l":[1, 1e400]}'],
    ['{}', { a: 1 }, '{\n  "a": 1\n}'],
    ['\ufeff{"a":1}\r\n', { b: 2 }, '\ufeff{"a":1,"b":2}\r\n'],
    ['\ufeff', { b: 2 }, '\ufeff{\n  "b": 2\n}\n'],
  ];
  for (const [text, patch, expected] of splices) {
    test(`writeConfig of ${JSON.stringify(patch)} over ${JSON.stringify(text)}`, async () => {
      const { fake, bridge } = setup({ handlers: { read_config: () => text, write_config: () => null } });
      await bridge.writeConfig(patch);
      assert.equal(fake.callsTo('write_config')[0].args.json, expected);
    });
  }

  test('a patch replaces the whole value of its key', async () => {
    const { fake, bridge } = setup({
      handlers: { read_config: () => '{"profiles":{"a":{},"b":{}}}', write_config: () => null },
    });
    await bridge.writeConfig({ profiles: { b: { paired: false } } });
    assert.deepEqual(JSON.parse(fake.callsTo('write_config')[0].args.json), { profiles: { b: { paired: false } } });
  });

  for (const text of ['', ' \r\n\t']) {
    test(`a configuration of ${JSON.stringify(text)} counts as empty`, async () => {
      const { fake, bridge } = setup({ handlers: { read_config: () => text, write_config: () => null } });
      await bridge.writeConfig({ modules: { core: true } });
      assert.equal(fake.callsTo('write_config')[0].args.json, '{\n  "modules": {\n    "core": true\n  }\n}\n');
    });
  }

  test('a rejected read writes nothing', async () => {
    const { fake, bridge } = setup({ handlers: { read_config: () => { throw 'APPDATA: environment variable not found'; }, write_config: () => null } });
    await assert.rejects(bridge.writeConfig({ channel: 'dev' }), (error) => error === 'APPDATA: environment variable not found');
    assert.equal(fake.callsTo('write_config').length, 0);
  });

  // A daemon halfway through its own write, or a damaged file: the patch
  // alone would drop the pairing, the endpoint and every profile.
  for (const text of ['{"paired":true,"endpoint":"https://guild.exa', 'not json', '[1, 2]', '"text"']) {
    test(`a configuration that holds ${JSON.stringify(text)} is left unchanged`, async () => {
      const { fake, bridge } = setup({ handlers: { read_config: () => text, write_config: () => null } });
      await assert.rejects(bridge.writeConfig({ channel: 'dev' }), (error) => error === UNREADABLE_CONFIG);
      assert.equal(fake.callsTo('write_config').length, 0);
    });
  }

  test('a patch that is not an object is refused before anything is read', async () => {
    const { fake, bridge } = setup({ handlers: { read_config: () => '{}', write_config: () => null } });
    await assert.rejects(bridge.writeConfig(['x']), (error) => error === 'config patch must be an object');
    assert.equal(fake.calls.length, 0);
  });
});
