import { useAuthStore } from '../core/stores/authStore';

/** Puts a user into the sign-in store, or signs out with null. */
export function signIn(uid: string | null, email = 'user@example.com'): void {
    useAuthStore.setState({
        user: uid === null ? null : { uid, email, isNewUser: false },
        isLoading: false,
    });
}
