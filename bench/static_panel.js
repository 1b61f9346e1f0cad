// The panel baselines' only script. Added to the static bar of static_bar.html, it lays a static
// panel out, hidden, when the page loads; added to a copy of the program's own page taken with a
// panel open (its scripts taken out), it hides the layer holding that panel (`data-bench-panel`).
// A click on the bar shows the panel and asks the window for the panel's size (?w=&h=), Escape
// takes both back.
const query = new URLSearchParams(location.search);
const size = [Number(query.get('w')) || 466, Number(query.get('h')) || 548];
const style = document.createElement('style');
style.textContent = `
html, body { width: 100%; height: 100%; }
[data-bench-panel] { display: none; }
.open [data-bench-panel] { display: block; }
.panel {
  position: absolute; left: 8px; right: 8px; top: 64px; bottom: 8px; box-sizing: border-box;
  padding: 16px 20px; border-radius: 20px; border: 1px solid #0000001a; background: #fbfbfdf2;
  box-shadow: 0 10px 28px #0000001a; color: #3a3f4b; font-size: 14px; line-height: 1.6; overflow: hidden;
}
.panel h2 { margin: 0 0 10px; font-size: 17px; }
.panel p { margin: 0 0 8px; padding: 8px 12px; border-radius: 12px; background: #ffffffb8; }`;
document.head.append(style);
if (document.querySelector('[data-bench-panel]') === null) {
  const panel = document.createElement('section');
  panel.className = 'panel';
  panel.setAttribute('data-bench-panel', '');
  panel.setAttribute('aria-label', '面板');
  panel.innerHTML = `<h2>今天</h2>${['整理本周的周报，发给团队', '给客户回电话，确认合同细节', '预约下周二的体检', '读完那篇关于深度工作的长文', '准备周五的项目评审材料', '买牛奶和面包'].map((line) => `<p>${line}</p>`).join('')}`;
  document.body.append(panel);
}
const resize = (s) => window.webkit.messageHandlers.resize.postMessage(s);
document.querySelector('.pill, [data-zemlo-bar]').addEventListener('click', () => {
  document.body.classList.add('open');
  resize(size);
});
addEventListener('keydown', (event) => {
  if (event.key !== 'Escape') return;
  document.body.classList.remove('open');
  resize([466, 76]);
});
