// Decodes, draws and encodes pictures away from the page thread, so a big picture never
// freezes the page.
import { PictureDesk, type EngineRequest } from './desk';

const drawable = typeof OffscreenCanvas !== 'undefined' && typeof createImageBitmap !== 'undefined';
const desk = new PictureDesk((width, height) => new OffscreenCanvas(width, height));

self.onmessage = async (event: MessageEvent<EngineRequest & { id: number }>) => {
    const reply = drawable ? await desk.answer(event.data) : { status: 'unsupported' as const };
    self.postMessage({ ...reply, id: event.data.id });
};
