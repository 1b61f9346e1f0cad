// The page's type faces at the weights its panels use. Laying out a line of each once, out of
// sight, loads the faces the system picks for them (Chinese text falls back to faces of its
// own), so the first panel that sets type in one does not wait for the face to load.
const FACES = ['--font-zemlo-sans', '--font-zemlo-serif', '--font-zemlo-mono'];
const WEIGHTS = [400, 600, 700];
const SAMPLE = 'Zemlo 日报 今天 2026 年 · 加载 —';

export function layOutTypeFaces(): Promise<void> {
    const stage = document.createElement('div');
    stage.setAttribute('aria-hidden', 'true');
    stage.style.cssText =
        'position:fixed;left:-10000px;top:0;visibility:hidden;pointer-events:none;white-space:nowrap';
    for (const face of FACES) {
        for (const weight of WEIGHTS) {
            const line = document.createElement('div');
            line.style.cssText = `font-family:var(${face});font-weight:${weight};font-size:15px`;
            line.textContent = SAMPLE;
            stage.append(line);
        }
    }
    document.body.append(stage);
    void stage.offsetHeight;
    stage.remove();
    return Promise.resolve();
}
