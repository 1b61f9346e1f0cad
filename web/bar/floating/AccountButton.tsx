import { LogIn } from 'lucide-react';
import { useAuthStore } from '../../core/stores/authStore';
import { useUiStore } from '../../core/stores/uiStore';
import { floatBar } from './floatBar';
import { Tooltip } from './Tooltip';

export function avatarLetter(email: string | null | undefined): string {
    const first = Array.from((email ?? '').trim())[0];
    return first ? first.toUpperCase() : '?';
}

export function AccountButton() {
    const user = useAuthStore((s) => s.user);
    const menuOpen = useUiStore((s) => s.isAccountMenuOpen);
    const label = user ? '账户' : '登录';

    const onClick = () => {
        floatBar();
        useUiStore.getState().toggleAccountMenu();
    };

    return (
        <Tooltip label={label}>
            <button
                type="button"
                data-component="ICO-002"
                aria-label={label}
                aria-expanded={menuOpen}
                onClick={onClick}
                className="zemlo-bar-button flex size-9 items-center justify-center rounded-full border-0 bg-transparent p-0"
            >
                {user ? (
                    <span className="flex size-[30px] items-center justify-center rounded-full bg-(--zemlo-primary) text-[14px] font-semibold text-(--zemlo-on-primary) shadow-[0_0_0_2px_#ffffffb3,0_3px_10px_#007aff66]">
                        {avatarLetter(user.email)}
                    </span>
                ) : (
                    <span className="flex size-[30px] items-center justify-center rounded-full bg-(--zemlo-bar-button-bg) text-(--zemlo-bar-fg) shadow-(--zemlo-bar-button-shadow)">
                        <LogIn size={17} strokeWidth={2.1} aria-hidden="true" />
                    </span>
                )}
            </button>
        </Tooltip>
    );
}
