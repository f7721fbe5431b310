// The page's inline icon set: outline icons on a 24-unit grid, one path each
// (a path may hold several sub-paths), drawn in the current text colour.

export const ICON_PATHS = Object.freeze({
  activity: 'M3 12h4l3 8l4 -16l3 8h4',
  puzzle:
    'M4 7h3a1 1 0 0 0 1 -1v-1a2 2 0 0 1 4 0v1a1 1 0 0 0 1 1h3a1 1 0 0 1 1 1v3a1 1 0 0 0 1 1h1a2 2 0 0 1 0 4h-1a1 1 0 0 0 -1 1v3a1 1 0 0 1 -1 1h-3a1 1 0 0 1 -1 -1v-1a2 2 0 0 0 -4 0v1a1 1 0 0 1 -1 1h-3a1 1 0 0 1 -1 -1v-3a1 1 0 0 1 1 -1h1a2 2 0 0 0 0 -4h-1a1 1 0 0 1 -1 -1v-3a1 1 0 0 1 1 -1',
  refresh: 'M20 11a8.1 8.1 0 0 0 -15.5 -2m-.5 -4v4h4 M4 13a8.1 8.1 0 0 0 15.5 2m.5 4v-4h-4',
  settings:
    'M10.325 4.317c.426 -1.756 2.924 -1.756 3.35 0a1.724 1.724 0 0 0 2.573 1.066c1.543 -.94 3.31 .826 2.37 2.37a1.724 1.724 0 0 0 1.065 2.572c1.756 .426 1.756 2.924 0 3.35a1.724 1.724 0 0 0 -1.066 2.573c.94 1.543 -.826 3.31 -2.37 2.37a1.724 1.724 0 0 0 -2.572 1.065c-.426 1.756 -2.924 1.756 -3.35 0a1.724 1.724 0 0 0 -2.573 -1.066c-1.543 .94 -3.31 -.826 -2.37 -2.37a1.724 1.724 0 0 0 -1.065 -2.572c-1.756 -.426 -1.756 -2.924 0 -3.35a1.724 1.724 0 0 0 1.066 -2.573c-.94 -1.543 .826 -3.31 2.37 -2.37c1 .608 2.296 .07 2.572 -1.065 M9 12a3 3 0 1 0 6 0a3 3 0 0 0 -6 0',
  info: 'M12 3a9 9 0 1 0 0 18a9 9 0 0 0 0 -18 M12 9h.01 M11 12h1v4h1',
  link: 'M9 15l6 -6 M11 6l.463 -.536a5 5 0 0 1 7.071 7.072l-.534 .464 M13 18l-.397 .534a5.068 5.068 0 0 1 -7.127 0a4.972 4.972 0 0 1 0 -7.071l.524 -.463',
  circleCheck: 'M12 3a9 9 0 1 0 0 18a9 9 0 0 0 0 -18 M9 12l2 2l4 -4',
  alert: 'M12 9v4 M12 16h.01 M12 3a9 9 0 1 0 0 18a9 9 0 0 0 0 -18',
  folder: 'M5 4h4l3 3h7a2 2 0 0 1 2 2v8a2 2 0 0 1 -2 2h-14a2 2 0 0 1 -2 -2v-11a2 2 0 0 1 2 -2',
  chevron: 'M9 6l6 6l-6 6',
  arrowUp: 'M12 5l0 14 M18 11l-6 -6 M6 11l6 -6',
  arrowRight: 'M5 12l14 0 M13 18l6 -6 M13 6l6 6',
  shield: 'M12 3a12 12 0 0 0 8.5 3a12 12 0 0 1 -8.5 15a12 12 0 0 1 -8.5 -15a12 12 0 0 0 8.5 -3 M9 12l2 2l4 -4',
  message: 'M8 9h8 M8 13h6 M18 4a3 3 0 0 1 3 3v8a3 3 0 0 1 -3 3h-5l-5 3v-3h-2a3 3 0 0 1 -3 -3v-8a3 3 0 0 1 3 -3h12',
  world: 'M3 12a9 9 0 1 0 18 0a9 9 0 0 0 -18 0 M3.6 9h16.8 M3.6 15h16.8 M11.5 3a17 17 0 0 0 0 18 M12.5 3a17 17 0 0 1 0 18',
  file: 'M14 3v4a1 1 0 0 0 1 1h4 M17 21h-10a2 2 0 0 1 -2 -2v-14a2 2 0 0 1 2 -2h7l5 5v11a2 2 0 0 1 -2 2',
});

/**
 * The markup of an inline icon: classes `ic` and `ic-{name}`, a 24 by 24 view
 * box drawn at `size` pixels, hidden from assistive technology. A name
 * outside the set draws an empty path.
 */
export function iconSvg(name, size = 20) {
  const key = String(name);
  const data = Object.hasOwn(ICON_PATHS, key) ? ICON_PATHS[key] : '';
  const px = Number.isFinite(Number(size)) ? Number(size) : 20;
  const cls = key.replace(/[^A-Za-z0-9_-]/g, '');
  return (
    `<svg class="ic ic-${cls}" viewBox="0 0 24 24" width="${px}" height="${px}" fill="none" ` +
    'stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" ' +
    `aria-hidden="true" focusable="false"><path d="${data}"/></svg>`
  );
}
