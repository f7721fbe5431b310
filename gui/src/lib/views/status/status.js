// The Status view: whether this game's data is reaching the guild, what to
// do when it is not, and the two flows that replace the readout while they
// run (the game-folder repair and the Add Classic Era setup). It draws the
// read status-reads hands it (each poll's, and when it opens and after a
// flow the view context's latest read), draws again on an update-state
// change, and writes only what changed, so a poll neither flickers nor
// moves the focus.

import { el } from '../../base/dom.js';
import { iconSvg } from '../../base/icons.js';
import { createEraAddRunner } from '../../flows/classic-era-setup/era-add-runner.js';
import { ANNIVERSARY, configSliceFor, statusSliceFor } from '../../model/profiles.js';
import { createProfileRepairFlow } from '../../flows/game-folder-repair/profile-repair-flow.js';
import { errorText } from '../../base/plain-values.js';
import { STARTING_LEAD } from '../../model/start-grace.js';
import { eraDoneToast, eraPanelModel, repairPanelModel } from './status-panel-models.js';
import { createStatusReads } from './status-reads.js';
import {
  COUNT_UP_STEP_MS, ERA_SETUP_LEAD, LOADING_HEADLINE, RECONNECT_RESET_MS,
  accountsCardModel, chipsModel, connectModel, countUpFrames, eventsText, figuresModel,
  folderCardModel, footerParts, isRepairMode, repairLead, statusLead,
} from './status-view-model.js';
import {
  buildAccountRow, drawChips, drawConnectPanel, drawEraPanel, drawFolderCard, drawRepairPanel,
  updateAccountRow,
} from './status-cards.js';

const RECONNECTING_TOAST = 'Reconnecting the companion…';

function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function setClass(node, cls) {
  if (node.className !== cls) node.className = cls;
}

function show(node, on) {
  if (node.hidden === on) node.hidden = !on;
}

/** A container drawn again only when the key of what it shows changes. */
function keyed(node) {
  let key = null;
  return {
    node,
    draw(nextKey, drawFn) {
      if (nextKey === key) return;
      key = nextKey;
      drawFn(node);
    },
  };
}

/** The view's elements, in the order the member reads them. */
function buildLayout(ctx) {
  const leadDot = el('span', { class: 'lead-dot tone-idle' });
  const headline = el('h2', { class: 'lead-title', text: LOADING_HEADLINE });
  const subline = el('p', { class: 'lead-sub', text: ' ' });
  const repairPanel = keyed(el('div', { class: 'repair-panel', hidden: true }));

  const cell = (label, value) => el('div', { class: 'fig' },
    el('span', { class: 'fig-label', text: label }), value);
  const lastSyncValue = el('span', { class: 'fig-value', text: '—' });
  const eventsValue = el('span', { class: 'fig-value', text: '0' });
  const connDot = el('span', { class: 'conn-dot', hidden: true });
  const connText = el('span', { text: '—' });
  const cursorValue = el('span', { class: 'fig-value mono', text: '—' });
  const grid = el('div', { class: 'figs' },
    cell('Last sync', lastSyncValue),
    cell('Events synced', eventsValue),
    cell('Connection', el('span', { class: 'fig-value conn' }, connDot, connText)),
    cell('Sync cursor', cursorValue));

  // The daemon's own text, once: the lead says what it means.
  const errorMessage = el('span', { class: 'error-text mono' });
  const errorLine = el('p', { class: 'error-line' }, el('span', { class: 'error-label', text: 'Details: ' }), errorMessage);
  const saveDiagnostics = typeof ctx.actions?.saveDiagnosticsDesktop === 'function'
    ? el('button', { type: 'button', class: 'small', onclick: () => ctx.actions.saveDiagnosticsDesktop() }, 'Save diagnostics')
    : null;
  const errorPanel = el('div', { class: 'error-panel', hidden: true },
    el('span', { class: 'panel-ic', html: iconSvg('alert', 18) }), errorLine, saveDiagnostics);
  const connectPanel = keyed(el('div', { class: 'connect-panel', hidden: true }));
  const eraPanel = el('div', { class: 'card era-panel', hidden: true });
  const folderCard = keyed(el('div', { class: 'card folder-card', hidden: true }));
  const accountsHeading = el('h3', { class: 'accounts-heading' });
  const accountsList = el('ul', { class: 'acct-list' });
  const accountsCard = el('div', { class: 'card accounts-card', hidden: true }, accountsHeading, accountsList);
  const chips = keyed(el('div', { class: 'status-chips' }));
  // "Zevovevor {version}…", the version in the monospace face.
  const footerVersion = el('span', { class: 'mono' });
  const footerRest = el('span');
  const footerLine = el('span', {}, 'Zevovevor ', footerVersion, footerRest);
  const footer = el('footer', { class: 'status-foot' },
    el('span', { class: 'btn-ic', html: iconSvg('shield', 14) }), footerLine);

  const node = el('section', { class: 'view view-status' },
    // The headline is announced when it changes, without taking focus.
    el('div', { class: 'lead', 'aria-live': 'polite' }, leadDot, headline), subline,
    repairPanel.node, grid, errorPanel, connectPanel.node, eraPanel, folderCard.node, accountsCard,
    chips.node, footer);

  return {
    node, leadDot, headline, subline, repairPanel, grid, lastSyncValue, eventsValue, connDot, connText, cursorValue,
    errorPanel, errorMessage, connectPanel, eraPanel, folderCard, accountsHeading, accountsList, accountsCard, chips,
    footerVersion, footerRest,
  };
}

/** The "Events synced" figure counting up to each new total. */
function createCountUp(eventsValue) {
  let counted = 0;
  let countTimer = null;
  let countTarget = null;

  function stopCount() {
    if (countTimer !== null) clearInterval(countTimer);
    countTimer = null;
    countTarget = null;
  }

  function countUp(target) {
    if (countTimer !== null && countTarget === target) return; // already on its way there
    stopCount();
    if (target === null) {
      // A count that cannot be shown: the placeholder, and the next count
      // goes on from the one remembered.
      setText(eventsValue, eventsText(null));
      return;
    }
    const frames = countUpFrames(counted, target);
    if (!(target > counted)) {
      setText(eventsValue, eventsText(target));
      counted = target;
      return;
    }
    let i = 0;
    countTarget = target;
    countTimer = setInterval(() => {
      setText(eventsValue, eventsText(frames[i]));
      i += 1;
      if (i === frames.length) {
        stopCount();
        counted = target;
      }
    }, COUNT_UP_STEP_MS);
  }

  return { countUp, stop: stopCount };
}

/**
 * The account rows: rebuilt only when the accounts (or the primary) change,
 * otherwise each row's text is updated in place so the focus stays put.
 */
function createAccountsList({ accountsCard, accountsHeading, accountsList }) {
  let rowIds = null;
  const rowNodes = new Map();

  function draw(model) {
    show(accountsCard, model !== null);
    if (!model) return;
    setText(accountsHeading, model.heading);
    const ids = model.rows.map((row) => `${row.id}${row.primary ? '*' : ''}`).join('\n');
    if (ids !== rowIds) {
      rowIds = ids;
      rowNodes.clear();
      const fresh = model.rows.map((row) => {
        const rowNode = buildAccountRow(row);
        rowNodes.set(row.id, rowNode);
        return rowNode;
      });
      accountsList.replaceChildren(...fresh);
      return;
    }
    for (const row of model.rows) updateAccountRow(rowNodes.get(row.id), row);
  }

  return { draw };
}

export function renderStatus(ctx) {
  const { bridge } = ctx;

  const parts = buildLayout(ctx);
  const {
    node, leadDot, headline, subline, repairPanel, grid, lastSyncValue, eventsValue, connDot, connText, cursorValue,
    errorPanel, errorMessage, connectPanel, eraPanel, folderCard, accountsCard, chips, footerVersion, footerRest,
  } = parts;
  const counter = createCountUp(eventsValue);
  const accounts = createAccountsList(parts);

  // --- flows -----------------------------------------------------------------
  const repair = createProfileRepairFlow({
    plan: (root) => bridge.profileRepairPlan({ root }),
    apply: (root) => bridge.profileRepairApply({ root }),
    pickFolder: () => bridge.pickFolder(),
    stopCapture: () => bridge.stopCapture(),
    startCapture: () => bridge.startCapture(),
    rePair: (profile) => ctx.actions.rePair(profile),
    toast: (text, tone) => ctx.toast(text, tone),
    refresh: () => reads.refresh(),
    onState: () => draw(),
  });

  function onRepairAction(action) {
    if (action === 'apply') void repair.applyRepair();
    else void repair.planRepair({ browse: action === 'browse' });
  }

  let eraShown = false;
  const era = createEraAddRunner({
    bridge,
    onState(state) {
      drawEraPanel(eraPanel, eraPanelModel(state), onEraAction);
      if (state.step === 'done') {
        const { text, tone } = eraDoneToast(state.skipped);
        ctx.toast(text, tone);
        void reads.refresh();
      }
    },
  });

  function onEraAction(action) {
    if (action === 'confirm') void era.confirm();
    else void era.start();
  }

  // --- drawing ---------------------------------------------------------------
  function setLead({ tone, headline: text, subline: sub }) {
    setClass(leadDot, `lead-dot tone-${tone}`);
    setText(headline, text);
    setText(subline, sub);
  }

  function drawRepair() {
    const state = repair.state();
    const model = repairPanelModel(state);
    repairPanel.draw(JSON.stringify(model), (n) => drawRepairPanel(n, model, onRepairAction));
    show(repairPanel.node, true);
  }

  function drawFolder(configSlice) {
    const model = folderCardModel(configSlice);
    show(folderCard.node, model !== null);
    if (!model) return;
    folderCard.draw(JSON.stringify(model), (n) => drawFolderCard(n, model, {
      // Through the shell's repair request, as Settings does: the view is
      // mounted afresh and plans with the folder picker.
      onChange: () => ctx.actions.openProfileRepair({ browse: true }),
      onOpen: () => bridge.openFolder(model.path).catch((error) => ctx.toast(errorText(error), 'err')),
    }));
  }

  function drawChipsAndFooter(slice, update) {
    const list = chipsModel(update);
    chips.draw(JSON.stringify(list), (n) => drawChips(n, list, (route) => ctx.navigate(route)));
    const footerModel = footerParts(slice, update);
    setText(footerVersion, footerModel.version);
    setText(footerRest, footerModel.rest);
  }

  function drawConnect(formatted, configSlice, profile, settling) {
    const model = connectModel(formatted, configSlice, profile, { settling });
    show(connectPanel.node, model !== null);
    if (!model) return;
    connectPanel.draw(JSON.stringify({ model, profile }), (n) => drawConnectPanel(n, model, {
      onLink: () => ctx.actions.rePair(profile === ANNIVERSARY ? undefined : profile),
      onReconnect: reconnect,
    }));
  }

  async function reconnect(button) {
    button.disabled = true;
    button.textContent = 'Reconnecting…';
    try {
      await bridge.startCapture();
      ctx.toast(RECONNECTING_TOAST);
    } catch (error) {
      ctx.toast(`Couldn’t restart capture: ${errorText(error)}`, 'err');
    }
    setTimeout(() => {
      button.disabled = false;
      button.textContent = 'Reconnect';
    }, RECONNECT_RESET_MS);
  }

  function draw() {
    const { status, config } = reads.latest();
    const profile = ctx.getProfile() || ANNIVERSARY;
    const slice = statusSliceFor(status, profile);
    const configSlice = configSliceFor(config, profile);
    const update = ctx.getUpdate();
    const opts = { nowSec: Math.floor(Date.now() / 1000) };

    if (isRepairMode(status, repair.step())) {
      setLead(repairLead(repair.step()));
      for (const n of [grid, errorPanel, connectPanel.node, eraPanel, accountsCard]) show(n, false);
      drawRepair();
      drawFolder(configSlice);
      drawChipsAndFooter(slice, update);
      return;
    }
    show(repairPanel.node, false);

    if (profile !== ANNIVERSARY && configSlice === null) {
      setLead(ERA_SETUP_LEAD);
      for (const n of [grid, errorPanel, connectPanel.node, folderCard.node, accountsCard]) show(n, false);
      show(eraPanel, true);
      if (!eraShown) {
        eraShown = true;
        drawEraPanel(eraPanel, eraPanelModel(era.state()), onEraAction);
      }
      drawChipsAndFooter(slice, update);
      return;
    }
    show(eraPanel, false);
    show(grid, true);

    // Capture the program has just started is given time to connect.
    const settling = ctx.startSettling(status, config);
    const lead = settling ? STARTING_LEAD : statusLead(status, slice, profile, opts);
    setLead(lead);
    const figures = figuresModel(slice, { ...opts, settling });
    setText(lastSyncValue, figures.lastSync);
    counter.countUp(figures.events);
    show(connDot, true);
    setClass(connDot, `conn-dot tone-${figures.connection.tone}`);
    setText(connText, figures.connection.text);
    setText(cursorValue, figures.cursor);

    drawConnect(figures.formatted, configSlice, profile, settling);
    // The error the lead speaks of: this game's, else the account's that took the lead.
    const errorDetails = figures.error ?? lead.details ?? null;
    show(errorPanel, errorDetails !== null);
    if (errorDetails !== null) setText(errorMessage, errorDetails);

    drawFolder(configSlice);
    accounts.draw(accountsCardModel(config, status, profile, opts));
    drawChipsAndFooter(slice, update);
  }

  // While the window is hidden nobody sees the view: a read is only kept,
  // and drawn when the window shows again (the hidden poll then costs no
  // style, layout or paint).
  const reads = createStatusReads({ latestRead: ctx.latestRead, pageHidden: ctx.pageHidden, draw });

  return {
    node,
    mount() {
      void reads.refresh();
      const request = ctx.takeRepairRequest();
      if (request) setTimeout(() => void repair.planRepair({ browse: request.browse === true }), 0);
      ctx.onStatus(reads.onPoll);
      ctx.onUpdate(reads.onUpdate);
      ctx.onShown(reads.onShown);
    },
    unmount() {
      reads.stop();
      counter.stop();
      ctx.offStatus(reads.onPoll);
      ctx.offUpdate(reads.onUpdate);
      ctx.offShown(reads.onShown);
    },
  };
}
