// The Updates view: the installed and the latest version, the state of the
// shared update check, one primary action (a fresh check or "Update now"),
// the stepped progress of an install with real byte progress, the notes of
// a pending update and the built-in "What's new" list. The update state is
// the dashboard's; the view subscribes to it and keeps nothing across
// mounts; "Update now" runs in update-now beside it. Text from the update
// server goes in as text, never as markup.

import { CHANGELOG, COLLAPSED_LIMIT, EXPANDED_LIMIT, changelogForDisplay, formatReleaseDate, hasMoreChangelog } from '../../updates/changelog.js';
import { createUpdateNow } from './update-now.js';
import { clear, el } from '../../base/dom.js';
import { iconSvg } from '../../base/icons.js';
import { isNonEmptyText } from '../../base/plain-values.js';

/** The stages of the progress region: label and bar width in percent. */
const STAGES = Object.freeze({
  checking: Object.freeze({ label: 'Checking…', width: 12 }),
  downloading: Object.freeze({ label: 'Downloading…', width: 55 }),
  installing: Object.freeze({ label: 'Installing…', width: 88 }),
  restarting: Object.freeze({ label: 'Restarting…', width: 100 }),
});

const HERO_TONES = { available: 'up', error: 'err' };
const HERO_ICONS = { available: 'arrowUp', error: 'alert', checking: 'refresh', dev: 'info' };

const icon = (name, size) => el('span', { class: 'up-ic', html: iconSvg(name, size) });

function factsLine(state) {
  let text = `Installed v${state.installed ?? '—'}`;
  if (state.isDev) text += ' (dev)';
  if (state.kind !== 'unsupported' && isNonEmptyText(state.latest)) text += ` · Latest v${state.latest}`;
  return text;
}

function addonLine(addonVersion) {
  const version = isNonEmptyText(addonVersion) ? `v${addonVersion}` : '—';
  return `In-game addon: ${version} (ships with companion releases)`;
}

/** The view handle: `node`, `mount()` and `unmount()`. */
export function renderUpdates(ctx) {
  let expanded = false;

  const heroIcon = el('span', { class: 'up-hero-ic' });
  const heroTitle = el('h2', { class: 'up-title' });
  const heroFacts = el('p', { class: 'up-facts mono' });
  const hero = el('div', { class: 'card up-hero' }, heroIcon, el('div', { class: 'up-hero-text' }, heroTitle, heroFacts));
  const actions = el('div', { class: 'up-actions' });
  // The updater's own words under the member's sentence: what an officer
  // reading a screenshot or the diagnostics needs.
  const detailsText = el('span', { class: 'mono' });
  const details = el('p', { class: 'up-details muted', hidden: true }, 'Details: ', detailsText);

  const barFill = el('div', { class: 'up-bar-fill' });
  // The bar's own figure for assistive technology; the stage line beside it
  // is what the status region announces.
  const bar = el('div', {
    class: 'up-bar', role: 'progressbar', 'aria-label': 'Update progress', 'aria-valuemin': 0, 'aria-valuemax': 100,
  }, barFill);
  const stageLabel = el('p', { class: 'up-stage' });
  const bytesLine = el('p', { class: 'up-bytes mono muted', hidden: true });
  const progress = el('div', { class: 'up-progress', role: 'status', hidden: true }, bar, stageLabel, bytesLine);

  const notes = el('div', { class: 'card up-notes', hidden: true });
  const changelogList = el('ul', { class: 'up-log' });
  const changelog = el('div', { class: 'up-changelog' }, el('h3', { text: "What's new" }), changelogList);
  const addon = el('p', { class: 'up-foot up-addon muted' }, icon('puzzle', 15), el('span', { class: 'up-addon-text', text: addonLine(null) }));

  const node = el('section', { class: 'view view-updates' },
    hero,
    actions,
    details,
    progress,
    notes,
    changelog,
    el('p', { class: 'up-foot muted' }, icon('refresh', 15),
      el('span', { text: 'The companion checks for updates on its own every few hours — you usually won’t need this page.' })),
    addon);

  function setBar(widthPct, { known = true } = {}) {
    const pct = Math.max(0, Math.min(100, widthPct));
    barFill.style.transform = `scaleX(${pct / 100})`;
    if (known) bar.setAttribute('aria-valuenow', String(Math.round(pct)));
    else bar.removeAttribute('aria-valuenow');  // an unknown size reads as busy, not as a figure
  }

  function showStage(key) {
    const stage = STAGES[key] ?? STAGES.checking;
    progress.hidden = false;
    bar.classList.remove('indeterminate');
    setBar(stage.width);
    stageLabel.textContent = stage.label;
    bytesLine.hidden = true;
  }

  function showDownload(state) {
    progress.hidden = false;
    if (state.indeterminate) {
      bar.classList.add('indeterminate');
      setBar(STAGES.downloading.width, { known: false });
      stageLabel.textContent = STAGES.downloading.label;
      bytesLine.textContent = `${state.loadedText} downloaded`;
    } else {
      bar.classList.remove('indeterminate');
      setBar(state.pct);
      stageLabel.textContent = `${STAGES.downloading.label} ${state.pct}%`;
      bytesLine.textContent = `${state.loadedText} / ${state.totalText}`;
    }
    if (state.rateText) bytesLine.textContent += ` · ${state.rateText}`;
    bytesLine.hidden = false;
  }

  const updateNow = createUpdateNow({
    installUpdate: ctx.installUpdate,
    toast: ctx.toast,
    render: () => render(),
    drawStarted: () => clear(actions),
    drawStage: showStage,
    drawDownload: showDownload,
    drawInstalled: () => {
      clear(stageLabel).append(icon('circleCheck', 15), ' Update installed — restarting…');
      bytesLine.hidden = true;
    },
    drawFailed: () => {
      progress.hidden = true;
    },
  });

  function renderActions(state) {
    clear(actions);
    if (state.kind === 'available') {
      actions.append(el('button', {
        class: 'primary', type: 'button', text: state.primaryLabel, dataset: { focusKey: 'update-action' }, onclick: () => void updateNow.run(),
      }));
    } else if (isNonEmptyText(state.primaryLabel)) {
      actions.append(el('button', {
        type: 'button', text: state.primaryLabel, dataset: { focusKey: 'update-action' }, onclick: () => void ctx.checkUpdates(true),
      }));
    }
    if (isNonEmptyText(state.subtitle)) actions.append(el('span', { class: 'up-subtitle muted', text: state.subtitle }));
  }

  function renderDetails(state) {
    const text = updateNow.details(state);
    detailsText.textContent = text;
    details.hidden = !isNonEmptyText(text);
  }

  function renderNotes(state) {
    clear(notes);
    notes.hidden = !isNonEmptyText(state.notes);
    if (notes.hidden) return;
    const version = isNonEmptyText(state.latest) ? state.latest : state.installed;
    notes.append(
      el('h3', {},
        `In this update (v${version})`,
        isNonEmptyText(state.date) ? el('span', { class: 'muted', text: ` · ${formatReleaseDate(state.date)}` }) : null),
      el('p', { class: 'up-notes-body', text: state.notes }),
    );
  }

  function renderChangelog() {
    const state = ctx.getUpdate();
    const entries = changelogForDisplay(state.installed, CHANGELOG, expanded ? EXPANDED_LIMIT : COLLAPSED_LIMIT);
    clear(changelogList);
    changelog.hidden = entries.length === 0;
    for (const item of entries) {
      changelogList.append(el('li', { class: item.isInstalled ? 'up-entry is-installed' : 'up-entry' },
        el('div', { class: 'up-entry-hd' },
          el('span', { class: 'up-version mono', text: `v${item.version}` }),
          el('span', { class: 'up-date', text: formatReleaseDate(item.date) }),
          item.isInstalled ? el('span', { class: 'up-tag', text: 'Installed' }) : null),
        el('ul', { class: 'up-highlights' }, item.highlights.map((text) => el('li', { text })))));
    }
    const toggle = changelog.querySelector('.up-toggle');
    if (toggle) toggle.remove();
    if (hasMoreChangelog(CHANGELOG)) {
      changelog.append(el('button', {
        class: 'link up-toggle',
        type: 'button',
        dataset: { focusKey: 'changelog-toggle' },
        'aria-expanded': expanded ? 'true' : 'false',
        text: expanded ? 'Show less' : 'Show more',
        onclick: () => {
          expanded = !expanded;
          renderChangelog();
        },
      }));
    }
  }

  function render() {
    const state = ctx.getUpdate();
    const tone = HERO_TONES[state.kind] ?? 'ok';
    hero.className = `card up-hero tone-${tone}`;
    heroIcon.innerHTML = iconSvg(HERO_ICONS[state.kind] ?? 'circleCheck', 22);
    heroTitle.textContent = state.title ?? '';
    heroFacts.textContent = factsLine(state);
    if (!updateNow.installing()) {
      // An install in progress keeps its progress and its empty actions.
      if (state.kind === 'checking') showStage('checking');
      else progress.hidden = true;
      renderActions(state);
    }
    renderDetails(state);
    renderNotes(state);
    renderChangelog();
  }

  async function loadAddonLine() {
    // An unreadable status shows no version.
    const { status } = await ctx.latestRead();
    addon.lastChild.textContent = addonLine(status?.addonVersion);
  }

  return {
    node,
    mount() {
      render();
      void loadAddonLine();
      ctx.onUpdate(render);
      if (ctx.getUpdate().kind !== 'checking') void ctx.checkUpdates(false);
    },
    unmount() {
      ctx.offUpdate(render);
    },
  };
}
