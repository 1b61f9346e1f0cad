// The page's window sizing against the real window: a panel opened and closed through WebDriver.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { ARTIFACTS, cropArea, freshHome, geometry, lightAndInk, screenshot, settledArea, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';

const session = await webDriverSession(freshHome());
after(() => session.close());

const click = (selector) =>
  session.execute('document.querySelector(arguments[0]).click(); return true;', [selector]);

test('opening a panel grows the window from its corner; closing it returns to the bar', async () => {
  await waitFor('the bar on screen', () => session.execute('return !!document.querySelector("[data-component=NAV-001]")'));
  const id = await waitFor('the bar window', () => visibleBarWindow());
  const start = await waitFor('the bar at 466 × 76', () => {
    const g = geometry(id);
    return g.mapped && g.width === 466 && g.height === 76 ? g : null;
  });

  await click('[aria-label="常用工具"]');
  const wide = await waitFor('the tools size', () => {
    const g = geometry(id);
    return g.width === 1080 && g.height === 760 ? g : null;
  });
  assert.deepEqual([wide.x, wide.y], [start.x, start.y]);
  await waitFor('the tools panel', () => session.execute('return !!document.querySelector("section[aria-label=效率工具]")'));
  // the artifact is taken once the panel's pixels are on screen
  await waitFor('the panel painted', () => {
    const file = screenshot('bar-tools-panel.png');
    const mean = x('convert', [file, '-crop', `1060x600+${wide.x + 10}+${wide.y + 100}`, '-format', '%[fx:mean]', 'info:']);
    return Number(mean) > 0.5;
  }, 30000, 200);

  // The notebook's area, inside what the tools panel covered: its pixels stay until repainted, so
  // each check below asks for a settled picture unlike the one before the change.
  const area = { x: start.x + 30, y: start.y + 120, width: 400, height: 300 };
  const tools = cropArea(join(ARTIFACTS, 'bar-tools-panel.png'), area, 'area');
  await click('[aria-label="正事"]');
  const notebook = await waitFor('the notebook size', () => {
    const g = geometry(id);
    return g.width === 466 && g.height === 548 ? g : null;
  });
  assert.deepEqual([notebook.x, notebook.y], [start.x, start.y]);

  await waitFor('the notebook', () => session.execute('return !!document.querySelector("section[aria-label=笔记本]")'));
  await settledArea('the todo tab painted', 'notebook-todos.png', area, tools);
  const todos = cropArea(join(ARTIFACTS, 'notebook-todos.png'), area, 'before-calendar');
  await session.execute(
    'Array.from(document.querySelectorAll("[role=tab]")).find((tab) => tab.textContent === "时间").click(); return true;',
  );
  await waitFor('the calendar tab', () =>
    session.execute('return document.fonts.status === "loaded" && document.body.innerText.includes("节假日")'),
  );
  // The artifact is the calendar's own frame: paper-light on the whole, with dark text.
  await settledArea('the calendar painted', 'notebook-calendar.png', area, todos, (crop) => {
    const { light, ink } = lightAndInk(crop);
    return light > 0.5 && ink > 0.01;
  });

  // No close button on the notebook: the user leaves it with Escape.
  x('xdotool', ['windowactivate', '--sync', id]);
  x('xdotool', ['key', '--clearmodifiers', 'Escape']);
  const rest = await waitFor('the bar size again', () => {
    const g = geometry(id);
    return g.width === 466 && g.height === 76 ? g : null;
  });
  assert.deepEqual([rest.x, rest.y], [start.x, start.y]);
});
