// The host's command surface as the C++ build's `command-surface` tool prints
// it (the command table, the shell call table and the compiled-in
// configuration), and its rendering in docs/page-api.md. To refresh the document after changing the table or
// the configuration:
//   node gui/tests/support/command-surface.js --write-docs
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { BUILD_DIR, REPO_ROOT } from './host-build.js';

const TOOL = path.join(BUILD_DIR, 'gui', 'host', 'tests', 'command-surface');
const BUILT_CONFIG = path.join(BUILD_DIR, 'gui', 'host', 'shell-config.json');
export const SURFACE_BEGIN = '<!-- command-surface: generated from the host build; host-contract.test.js checks it -->';
export const SURFACE_END = '<!-- end of command-surface -->';

export function hostSurface() {
  if (!existsSync(TOOL)) throw new Error(`${TOOL} is missing from the build`);
  const run = spawnSync(TOOL, [BUILT_CONFIG], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`command-surface failed: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

/** The command-surface section of docs/page-api.md, as the host defines it. */
export function renderSurface(surface) {
  const runs = { 'ui-thread': 'UI thread', 'own-thread': 'own thread' };
  const args = (command) => (command.args.length === 0
    ? '—'
    : command.args.map((a) => `\`${a.key}\`: ${a.type}${a.required ? '' : ' (optional)'}`).join(', '));
  const shellCallNote = 'Arguments of shell calls are checked as the commands\' are, with the same error texts.';
  const { config } = surface;
  return [
    SURFACE_BEGIN,
    '',
    '| Command | Arguments | Runs on | Handled by |',
    '|---|---|---|---|',
    ...surface.commands.map((c) => `| \`${c.name}\` | ${args(c)} | ${runs[c.runs]} | ${c.handledBy} |`),
    '',
    `Shell calls granted to the page of the \`${config.permissions.windows.join('`, `')}\` window (every other`,
    'shell call is refused with "Command {name} not allowed by ACL"):',
    '',
    '| Shell call | Arguments | Runs on |',
    '|---|---|---|',
    ...surface.shellCalls.map((c) => `| \`${c.name}\` | ${args(c)} | ${runs[c.runs]} |`),
    '',
    shellCallNote,
    '',
    `Content security policy of every document served from \`${config.page.origin}\`:`,
    '',
    `    ${config.page.contentSecurityPolicy}`,
    '',
    SURFACE_END,
  ].join('\n');
}

/** Rewrites the command-surface section of docs/page-api.md from the build. */
function writeDocs() {
  const doc = path.join(REPO_ROOT, 'docs', 'page-api.md');
  const text = readFileSync(doc, 'utf8');
  const begin = text.indexOf(SURFACE_BEGIN);
  const end = text.indexOf(SURFACE_END);
  if (begin < 0 || end < begin) throw new Error('docs/page-api.md has no command-surface section');
  writeFileSync(doc, text.slice(0, begin) + renderSurface(hostSurface()) + text.slice(end + SURFACE_END.length));
}

if (process.argv[1] === fileURLToPath(import.meta.url) && process.argv[2] === '--write-docs') writeDocs();
