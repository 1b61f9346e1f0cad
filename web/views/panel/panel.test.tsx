import { fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { EmptyState } from './EmptyState';
import { ListItemHighlight } from './ListItemHighlight';
import { LoadingState } from './LoadingState';
import { PanelFrame } from './PanelFrame';
import { PanelHeader } from './PanelHeader';

describe('PanelFrame', () => {
    it('holds exactly one scroll area between header and footer, body inside it', () => {
        const ref = createRef<HTMLElement>();
        const { container } = render(
            <PanelFrame
                aria-label="网站导航"
                data-component="NAV-002"
                shellRef={ref}
                header={<p>head</p>}
                footer={<p>foot</p>}
            >
                <p>body</p>
            </PanelFrame>,
        );
        const frame = screen.getByRole('region', { name: '网站导航' });
        expect(frame.tagName).toBe('SECTION');
        expect(frame.dataset.component).toBe('NAV-002');
        expect(ref.current).toBe(frame);
        const scrolls = container.querySelectorAll('.zemlo-panel-scroll');
        expect(scrolls).toHaveLength(1);
        expect(scrolls[0]!.querySelector('.zemlo-panel-body')!.textContent).toBe('body');
        const order = [...frame.querySelectorAll('p')].map((p) => p.textContent);
        expect(order).toEqual(['head', 'body', 'foot']);
        expect(frame.querySelector('[data-component="window-resize-handles"]')).not.toBeNull();
    });

    it('leaves the resize handles out on request', () => {
        render(<PanelFrame aria-label="x" showResizeHandles={false} />);
        expect(document.querySelector('[data-component="window-resize-handles"]')).toBeNull();
    });
});

describe('PanelHeader', () => {
    it('shows a back button only with both label and callback, else the icon', () => {
        const onBack = vi.fn();
        const { rerender } = render(
            <PanelHeader title="导航" backLabel="返回" icon={<i data-testid="icon" />} />,
        );
        expect(screen.queryByRole('button', { name: '返回' })).toBeNull();
        expect(screen.getByTestId('icon')).toBeDefined();

        rerender(
            <PanelHeader
                title="导航"
                backLabel="返回"
                onBack={onBack}
                icon={<i data-testid="icon" />}
            />,
        );
        fireEvent.click(screen.getByRole('button', { name: '返回' }));
        expect(onBack).toHaveBeenCalledTimes(1);
        expect(screen.queryByTestId('icon')).toBeNull();
    });

    it('draws the close button with its label, and the row under the header', () => {
        const onClose = vi.fn();
        render(
            <PanelHeader title="导航" subtitle="副标题" onClose={onClose} closeAriaLabel="收起">
                <input aria-label="搜索网站" />
            </PanelHeader>,
        );
        expect(screen.getByRole('heading', { level: 2, name: '导航' })).toBeDefined();
        expect(screen.getByText('副标题')).toBeDefined();
        fireEvent.click(screen.getByRole('button', { name: '收起' }));
        expect(onClose).toHaveBeenCalledTimes(1);
        expect(screen.getByRole('textbox', { name: '搜索网站' })).toBeDefined();
    });

    it('leaves out the title block and the right-hand group when they have nothing', () => {
        const { container } = render(<PanelHeader />);
        expect(container.querySelector('h2')).toBeNull();
        expect(container.querySelectorAll('button')).toHaveLength(0);
    });
});

describe('ListItemHighlight', () => {
    it('carries data-kb-active only while active', () => {
        const { rerender, container } = render(
            <ListItemHighlight active={false}>a</ListItemHighlight>,
        );
        const item = container.firstElementChild as HTMLElement;
        expect(item.hasAttribute('data-kb-active')).toBe(false);
        rerender(<ListItemHighlight active>a</ListItemHighlight>);
        expect(item.getAttribute('data-kb-active')).toBe('true');
        expect(item.style.boxShadow).toContain('0 0 0 2px');
    });
});

describe('LoadingState and EmptyState', () => {
    it('announces loading politely under its label', () => {
        render(<LoadingState />);
        const status = screen.getByRole('status', { name: '加载中' });
        expect(status.getAttribute('aria-live')).toBe('polite');
        expect(status.querySelector('.zemlo-busy-dots')!.getAttribute('aria-hidden')).toBe('true');
    });

    it('offers its action only with both label and callback', () => {
        const onAction = vi.fn();
        const { rerender } = render(<EmptyState reason="没找到这个站" actionLabel="添加" />);
        expect(screen.getByText('没找到这个站')).toBeDefined();
        expect(screen.queryByRole('button')).toBeNull();
        rerender(
            <EmptyState reason="没找到这个站" actionLabel="添加" onAction={onAction}>
                <span>附注</span>
            </EmptyState>,
        );
        expect(screen.getByText('附注')).toBeDefined();
        fireEvent.click(screen.getByRole('button', { name: '添加' }));
        expect(onAction).toHaveBeenCalledTimes(1);
    });
});
