// The page's window sizing and the bar's place against the real window: panels opened and closed
// through WebDriver.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { ARTIFACTS, cropArea, freshHome, geometry, lightAndInk, panelPainted, screenshot, settledArea, sleep, visibleBarWindow, waitFor, webDriverSession, x } from './lib.mjs';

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
    return panelPainted(screenshot('bar-tools-panel.png'), `1060x600+${wide.x + 10}+${wide.y + 100}`);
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

test('a bar near the bottom returns to its place after a tall panel, unless the panel was moved', async () => {
  const id = visibleBarWindow();
  const barSize = () => {
    const g = geometry(id);
    return g.width === 466 && g.height === 76 ? g : null;
  };
  // Gives where the bar comes to rest: its place follows its size.
  const closePanel = async () => {
    x('xdotool', ['windowactivate', '--sync', id]);
    x('xdotool', ['key', '--clearmodifiers', 'Escape']);
    let last = null;
    return waitFor('the bar size again, at rest', () => {
      const now = barSize();
      const settled = now !== null && last !== null && now.x === last.x && now.y === last.y;
      last = now;
      return settled ? now : null;
    });
  };
  const openTools = async () => {
    await click('[aria-label="常用工具"]');
    return waitFor('the tools size', () => {
      const g = geometry(id);
      return g.width === 1080 && g.height === 760 ? g : null;
    });
  };
  // Drags the window by the bar's handle, as a user does; gives where it came to rest (the window
  // manager takes the move over from the page a moment after the press, so not exactly `by`).
  const drag = async (by) => {
    const g = geometry(id);
    const handle = await session.execute(
      'const r = document.querySelector("[aria-label=拖动窗口]").getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];',
    );
    const from = [Math.round(g.x + handle[0]), Math.round(g.y + handle[1])];
    x('xdotool', ['mousemove', '--sync', String(from[0]), String(from[1]), 'mousedown', '1']);
    for (const share of [0.1, 0.5, 1]) {
      await sleep(100);
      x('xdotool', ['mousemove', '--sync', String(from[0] + Math.round(by[0] * share)), String(from[1] + Math.round(by[1] * share))]);
    }
    await sleep(100);
    x('xdotool', ['mouseup', '1']);
    let last = null;
    return waitFor('the window at rest after the drag', () => {
      const now = geometry(id);
      const settled = last !== null && now.x === last.x && now.y === last.y && (now.x !== g.x || now.y !== g.y);
      last = now;
      return settled ? now : null;
    });
  };

  // The user puts the bar near the bottom of the 1080-pixel screen.
  const start = barSize();
  const low = await drag([300 - start.x, 900 - start.y]);
  assert.ok(low.y + 760 > 1080, `the bar is not low enough: ${JSON.stringify(low)}`);
  // The window manager moves the window up so that the panel fits on the screen.
  const tall = await openTools();
  assert.ok(tall.y + tall.height <= 1080 && tall.y < low.y, JSON.stringify(tall));
  const back = await closePanel();
  assert.deepEqual([back.x, back.y], [low.x, low.y]);

  // Moved by its handle while open: the bar stays where the user put it.
  await openTools();
  const moved = await drag([-100, -100]);
  const rest = await closePanel();
  assert.deepEqual([rest.x, rest.y], [moved.x, moved.y]);
});
