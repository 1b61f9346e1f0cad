import { afterEach, describe, expect, it } from 'vitest';
import { findFirstField, focusToolField } from './firstField';

function body(html: string): HTMLElement {
    document.body.innerHTML = `<input id="sink" data-zemlo-key-sink><input id="elsewhere"><div id="body">${html}</div>`;
    return document.getElementById('body')!;
}

afterEach(() => {
    document.body.innerHTML = '';
});

describe('the first field of a tool', () => {
    it.each([
        ['the first text area', '<button>示例</button><textarea id="a"></textarea><input id="b">', 'a'],
        ['what the tool marks itself', '<input id="a"><output id="b" tabindex="-1" data-zemlo-first-field></output>', 'b'],
        ['past read-only and disabled fields', '<textarea readonly></textarea><input disabled><select id="a"></select>', 'a'],
        ['past a file input and a hidden one', '<input type="file"><input type="hidden"><input id="a" type="number">', 'a'],
        ['the text past the options set before it', '<select></select><input type="checkbox"><textarea id="a"></textarea>', 'a'],
        ['an option when there is no text', '<button>生成</button><input id="a" type="range"><select></select>', 'a'],
        ['a file input on screen', '<input id="a" type="file">', 'a'],
        ['past fields out of sight', '<div hidden><input></div><input style="display:none"><input style="visibility:hidden"><input id="a">', 'a'],
        ['a drop zone', '<div id="a" role="button" tabindex="0">拖入图片<input type="file" hidden></div><input type="checkbox">', 'a'],
        ['none in a tool of buttons', '<button>生成</button><textarea readonly></textarea>', ''],
    ])('is %s', (_name, html, id) => {
        expect(findFirstField(body(html))?.id ?? '').toBe(id);
    });

    it('is marked and focused, unless the user went to a text field elsewhere meanwhile', () => {
        let tool = body('<input id="a">');
        document.getElementById('sink')!.focus();
        expect(focusToolField(tool)).toBe(true);
        expect(document.activeElement?.id).toBe('a');
        expect(document.querySelector('[data-zemlo-first-field]')?.id).toBe('a');

        tool = body('<input id="a">');
        document.getElementById('elsewhere')!.focus();
        expect(focusToolField(tool)).toBe(false);
        expect(document.activeElement?.id).toBe('elsewhere');
        expect(document.querySelector('[data-zemlo-first-field]')?.id).toBe('a');
    });
});
